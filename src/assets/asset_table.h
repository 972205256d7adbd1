#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace sorvane::assets {

// One file of the built interface, stored brotli-compressed.
struct AssetEntry {
  std::string_view path;        // from the root of the interface, beginning "/"
  std::string_view compressed;  // brotli stream
  std::size_t size;             // bytes once unpacked
};

// Immutable, sorted by path so lookups are a binary search.
class AssetTable {
 public:
  explicit AssetTable(std::span<const AssetEntry> sorted_entries) : entries_(sorted_entries) {}

  const AssetEntry* find(std::string_view path) const;

  // The request path, then path + ".html", then path + "/index.html", then "/index.html":
  // every path gets an answer, and unknown ones get the interface's main page.
  const AssetEntry* resolve(std::string_view request_path) const;

  std::span<const AssetEntry> entries() const { return entries_; }

 private:
  std::span<const AssetEntry> entries_;
};

// Content type by file extension; unknown extensions are served as bytes.
std::string_view content_type_for(std::string_view path);

// Unpacks an entry; throws std::runtime_error when the stored stream is damaged.
std::string unpack(const AssetEntry& entry);

}  // namespace sorvane::assets
