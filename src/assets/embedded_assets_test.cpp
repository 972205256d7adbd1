#include "embedded_assets.h"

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

TEST(EmbeddedAssets, HoldsEveryBuiltFileByteForByte) {
  const fs::path dist = SORVANE_DIST_DIR;
  std::set<std::string> built;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file()) continue;
    const std::string key = "/" + fs::relative(item.path(), dist).generic_string();
    built.insert(key);
    const AssetEntry* entry = embedded_assets().find(key);
    ASSERT_NE(entry, nullptr) << key << " is missing from the table";
    EXPECT_EQ(unpack(*entry), read_bytes(item.path())) << key;
  }
  EXPECT_EQ(built.size(), embedded_assets().entries().size());
}

TEST(EmbeddedAssets, MainPageAndIconArePresent) {
  ASSERT_NE(embedded_assets().find("/index.html"), nullptr);
  const std::string page = unpack(*embedded_assets().find("/index.html"));
  EXPECT_NE(page.find("<div id=\"root\"></div>"), std::string::npos);
  EXPECT_NE(embedded_assets().find("/favicon.svg"), nullptr);
}

}  // namespace
}  // namespace sorvane::assets
