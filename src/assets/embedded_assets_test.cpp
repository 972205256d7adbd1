#include "embedded_assets.h"
#include "font_fallbacks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace sorvane::assets {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::vector<StyleSheet> built_style_sheets(const fs::path& dist) {
  std::vector<StyleSheet> sheets;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (item.is_regular_file() && item.path().extension() == ".css") {
      sheets.emplace_back("/" + fs::relative(item.path(), dist).generic_string(), read_bytes(item.path()));
    }
  }
  return sheets;
}

TEST(EmbeddedAssets, HoldsEveryBuiltFileByteForByteButUnusedWoffFallbacks) {
  const fs::path dist = SORVANE_DIST_DIR;
  const std::set<std::string> left_out = unused_woff_fallbacks(built_style_sheets(dist));
  std::set<std::string> built;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file()) continue;
    const std::string key = "/" + fs::relative(item.path(), dist).generic_string();
    const AssetEntry* entry = embedded_assets().find(key);
    if (left_out.contains(key)) {
      EXPECT_EQ(entry, nullptr) << key << " is only a fallback after its WOFF2 copy";
      continue;
    }
    built.insert(key);
    ASSERT_NE(entry, nullptr) << key << " is missing from the table";
    EXPECT_EQ(unpack(*entry), read_bytes(item.path())) << key;
  }
  EXPECT_EQ(built.size(), embedded_assets().entries().size());
}

TEST(EmbeddedAssets, CarriesTheWoff2FontsAndNoWoffCopies) {
  std::size_t woff2 = 0;
  for (const AssetEntry& entry : embedded_assets().entries()) {
    EXPECT_FALSE(entry.path.ends_with(".woff")) << entry.path;
    if (entry.path.ends_with(".woff2")) ++woff2;
  }
  EXPECT_GT(woff2, 0u);
}

TEST(EmbeddedAssets, MainPageAndIconArePresent) {
  ASSERT_NE(embedded_assets().find("/index.html"), nullptr);
  const std::string page = unpack(*embedded_assets().find("/index.html"));
  EXPECT_NE(page.find("<div id=\"root\"></div>"), std::string::npos);
  EXPECT_NE(embedded_assets().find("/favicon.svg"), nullptr);
}

}  // namespace
}  // namespace sorvane::assets
