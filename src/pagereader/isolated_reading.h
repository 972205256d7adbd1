#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

inline constexpr std::size_t kParserMemoryBytes = std::size_t{2} << 30;

// Parses `html` in a child process that may use `memory_bytes` beyond the caller's own size,
// so that no page can bring the caller down, and stops it at `deadline`.
std::variant<PageTags, ReadingFailure> read_page_tags(std::string_view html,
                                                      std::chrono::steady_clock::time_point deadline,
                                                      std::size_t memory_bytes = kParserMemoryBytes);

}  // namespace sorvane::pagereader
