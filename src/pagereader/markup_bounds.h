#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::pagereader {

// Far above real pages (browsers stop nesting at a few hundred levels), low enough that the
// HTML parser's work, which grows with the depth at every tag and with the square of a tag's
// attributes, stays under a second.
struct MarkupLimits {
  std::size_t max_depth = 4096;
  std::size_t max_elements = 1'000'000;
  // The sum, over the tags and the elements the parser opens again, of the depth at which each comes.
  std::uint64_t max_nesting_work = 100'000'000;
  // The sum, over the tags, of the pairs among each tag's attributes.
  std::uint64_t max_attribute_pairs = 20'000'000;
};

// What the scan measured, as far as it went: it stops at the first limit passed.
struct MarkupMeasures {
  std::optional<std::string> beyond;  // the limit passed, in words; nullopt when within them all
  std::size_t elements = 0;
  std::uint64_t nesting_work = 0;
  std::uint64_t attribute_pairs = 0;
};

// Why the page's markup is beyond the limits, or nullopt when it is within them. A linear scan
// of the tags that follows the main rules by which a parser closes elements left open; where it
// is unsure it closes rather than keeps open, so that an ordinary page never counts as deeper
// than it is (a page built to look shallower to it is left to the parser's own bounds).
MarkupMeasures measure_markup(std::string_view html, const MarkupLimits& limits = {});
std::optional<std::string> markup_beyond_limits(std::string_view html, const MarkupLimits& limits = {});

}  // namespace sorvane::pagereader
