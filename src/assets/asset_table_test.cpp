#include "asset_table.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace sorvane::assets {
namespace {

// Builds a sorted table from plain files, compressing them as the build step does.
class TableFixture {
 public:
  explicit TableFixture(std::vector<std::pair<std::string, std::string>> files) {
    std::sort(files.begin(), files.end());
    for (auto& [path, bytes] : files) {
      std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
      std::size_t size = out.size();
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                            reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                            reinterpret_cast<std::uint8_t*>(out.data()));
      out.resize(size);
      paths_.push_back(path);
      blobs_.push_back(out);
      entries_.push_back({paths_.back(), blobs_.back(), bytes.size()});
    }
  }
  AssetTable table() const { return AssetTable(entries_); }

 private:
  std::deque<std::string> paths_, blobs_;
  std::vector<AssetEntry> entries_;
};

TEST(AssetTable, ResolvesByPathThenHtmlThenIndexThenMainPage) {
  TableFixture fixture({{"/index.html", "main"},
                        {"/about.html", "about"},
                        {"/docs/index.html", "docs"},
                        {"/assets/app-1a2b.js", "script"}});
  const AssetTable table = fixture.table();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/assets/app-1a2b.js", "script"}, {"/about", "about"},        {"/docs", "docs"},
      {"/", "main"},                     {"/no/such/file.js", "main"}, {"", "main"},
      {"/index.html", "main"},           {"/ASSETS/app-1a2b.js", "main"},
  };
  for (const auto& [request, expected] : cases) {
    const AssetEntry* entry = table.resolve(request);
    ASSERT_NE(entry, nullptr) << request;
    EXPECT_EQ(unpack(*entry), expected) << request;
  }
}

TEST(AssetTable, TableWithoutMainPageLeavesUnknownPathsUnanswered) {
  TableFixture fixture(std::vector<std::pair<std::string, std::string>>{{"/a.js", "x"}});
  EXPECT_EQ(fixture.table().resolve("/b.js"), nullptr);
}

TEST(AssetTable, ContentTypesByExtension) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/index.html", "text/html"},
      {"/assets/index-abc.js", "text/javascript"},
      {"/assets/pdf.worker-abc.mjs", "text/javascript"},
      {"/assets/index-abc.css", "text/css"},
      {"/favicon.svg", "image/svg+xml"},
      {"/tesseract/core.wasm", "application/wasm"},
      {"/manifest.json", "application/json"},
      {"/assets/noto-sans-jp-400.woff2", "font/woff2"},
      {"/cmaps/UniJIS-UCS2-H.bcmap", "application/octet-stream"},
      {"/cmaps/LICENSE", "application/octet-stream"},
      {"/dir.with.dot/file", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

TEST(AssetTable, DamagedStreamIsAnError) {
  const AssetEntry broken{"/x.js", "not brotli at all", 40};
  EXPECT_THROW(unpack(broken), std::runtime_error);
}

}  // namespace
}  // namespace sorvane::assets
