#include "font_fallbacks.h"

#include <filesystem>
#include <string_view>

namespace sorvane::assets {
namespace {

// A url as the page resolves it against its style sheet; query and fragment dropped.
std::string resolve(std::string_view url, const std::string& sheet_path) {
  if (url.starts_with("data:")) return std::string(url);
  url = url.substr(0, url.find_first_of("?#"));
  if (!url.empty() && url.front() == '/') return std::string(url);
  const std::filesystem::path folder = std::filesystem::path(sheet_path).parent_path();
  return (folder / std::string(url)).lexically_normal().generic_string();
}

// The urls of the `src` list starting at `at`, which ends at the first ";" or "}" outside a url
// (an inlined font's data url holds ";" itself).
std::vector<std::string> src_urls(std::string_view sheet, std::size_t at, const std::string& sheet_path) {
  std::vector<std::string> urls;
  while (at < sheet.size() && sheet[at] != ';' && sheet[at] != '}') {
    if (sheet.compare(at, 4, "url(") != 0) {
      ++at;
      continue;
    }
    std::size_t start = at + 4;
    const char quote = start < sheet.size() ? sheet[start] : '\0';
    std::size_t end;
    if (quote == '"' || quote == '\'') {
      ++start;
      end = sheet.find(quote, start);
      if (end == std::string_view::npos) break;
      at = sheet.find(')', end);
    } else {
      end = sheet.find(')', start);
      at = end;
    }
    if (end == std::string_view::npos || at == std::string_view::npos) break;
    std::string_view url = sheet.substr(start, end - start);
    while (!url.empty() && url.front() == ' ') url.remove_prefix(1);
    while (!url.empty() && url.back() == ' ') url.remove_suffix(1);
    urls.push_back(resolve(url, sheet_path));
    ++at;
  }
  return urls;
}

bool is_woff2(const std::string& url) { return url.ends_with(".woff2") || url.starts_with("data:font/woff2"); }

}  // namespace

std::set<std::string> unused_woff_fallbacks(const std::vector<StyleSheet>& style_sheets) {
  std::set<std::string> fallbacks, needed;
  for (const auto& [sheet_path, text] : style_sheets) {
    const std::string_view sheet(text);
    for (std::size_t at = sheet.find("src:"); at != std::string_view::npos; at = sheet.find("src:", at + 4)) {
      const std::vector<std::string> urls = src_urls(sheet, at + 4, sheet_path);
      bool has_woff2 = false;
      for (const std::string& url : urls) has_woff2 = has_woff2 || is_woff2(url);
      for (const std::string& url : urls) {
        if (url.ends_with(".woff")) (has_woff2 ? fallbacks : needed).insert(url);
      }
    }
  }
  for (const std::string& url : needed) fallbacks.erase(url);
  return fallbacks;
}

}  // namespace sorvane::assets
