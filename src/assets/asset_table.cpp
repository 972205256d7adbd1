#include "asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace sorvane::assets {

const AssetEntry* AssetTable::find(std::string_view path) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const AssetEntry& entry, std::string_view key) { return entry.path < key; });
  if (it == entries_.end() || it->path != path) return nullptr;
  return &*it;
}

const AssetEntry* AssetTable::resolve(std::string_view request_path) const {
  std::string path(request_path);
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  for (const std::string& candidate : {path, path + ".html", path + "/index.html", std::string("/index.html")}) {
    if (const AssetEntry* entry = find(candidate)) return entry;
  }
  return nullptr;
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".svg", "image/svg+xml"},
      {".json", "application/json"},
      {".wasm", "application/wasm"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".pfb", "application/octet-stream"},
      {".bcmap", "application/octet-stream"},
      {".txt", "text/plain"},
      {".map", "application/json"},
  }};
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const std::string_view extension = path.substr(dot);
    for (const auto& [known, type] : kTypes) {
      if (extension == known) return type;
    }
  }
  return "application/octet-stream";
}

std::string unpack(const AssetEntry& entry) {
  std::string out(entry.size, '\0');
  std::size_t out_size = entry.size;
  const auto result = BrotliDecoderDecompress(entry.compressed.size(),
                                              reinterpret_cast<const std::uint8_t*>(entry.compressed.data()),
                                              &out_size, reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != entry.size) {
    throw std::runtime_error("damaged interface file " + std::string(entry.path));
  }
  return out;
}

}  // namespace sorvane::assets
