#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sorvane::assets {

// A style sheet of the built interface: its path from the interface's root (beginning "/") and text.
using StyleSheet = std::pair<std::string, std::string>;

// The WOFF files the style sheets name only as the fallback after a WOFF2 copy in the same
// `src` list. The web view reads WOFF2, so it never fetches them. Paths begin "/".
std::set<std::string> unused_woff_fallbacks(const std::vector<StyleSheet>& style_sheets);

}  // namespace sorvane::assets
