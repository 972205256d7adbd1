#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "url.h"

namespace {

// A serialised URL is printable ASCII (everything else is percent-encoded or punycoded) and
// parses back to itself; anything else means the parser and the serialiser disagree.
void check_reparses(const sorvane::url::Url& url) {
  const std::string href = url.href();
  for (char c : href) {
    if (c < 0x20 || c > 0x7E) std::abort();
  }
  const auto again = sorvane::url::parse(href);
  if (!again || again->href() != href) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  static const auto base = sorvane::url::parse("http://user:pass@example.com:8080/a/b/c?q=1#f");
  static const auto file_base = sorvane::url::parse("file:///C:/dir/file");
  if (const auto url = sorvane::url::parse(input)) check_reparses(*url);
  if (const auto url = sorvane::url::parse(input, &*base)) check_reparses(*url);
  if (const auto url = sorvane::url::parse(input, &*file_base)) check_reparses(*url);
  return 0;
}
