#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pagereader/html_document.h"
#include "pagereader/meta_tags.h"

namespace sorvane::pagereader {

// What the reader takes from a parsed page, as the page gives it: its meta elements and the
// text of its first title element.
struct PageTags {
  std::vector<MetaElement> meta;
  std::string title;
};

struct ReadingFailure {
  std::string description;
};

struct ParserBounds {
  std::size_t memory_bytes = std::size_t{2} << 30;  // beyond the caller's own size
  int max_parses = kMaxHtmlParses;
};

// Parses `html` in a child process held to `bounds`, so that no page can bring the caller
// down, and stops it at `deadline`.
std::variant<PageTags, ReadingFailure> read_page_tags(std::string_view html,
                                                      std::chrono::steady_clock::time_point deadline,
                                                      const ParserBounds& bounds = {});

}  // namespace sorvane::pagereader
