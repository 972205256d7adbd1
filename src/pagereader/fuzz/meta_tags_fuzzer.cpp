#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pagereader/meta_tags.h"
#include "pagereader/page_meta.h"

// Arbitrary text through the HTML parse (with the noscript handling), the meta collection and
// the record built from it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  sorvane::pagereader::HtmlDocument page(text);
  sorvane::pagereader::MetaMap meta = sorvane::pagereader::collect_meta_tags(page);
  for (const auto& [key, values] : meta) {
    if (values.empty() || values.front().empty()) __builtin_trap();
  }
  auto record = sorvane::pagereader::page_meta_from(meta, sorvane::pagereader::title_text(page), "http://x/", "books.x");
  (void)record.to_json();
  return 0;
}
