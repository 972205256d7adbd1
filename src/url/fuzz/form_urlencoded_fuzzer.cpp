#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto pairs = sorvane::url::parse_form_urlencoded(input);
  // Decoded pairs are valid UTF-8, so serialising and parsing again must give them back.
  if (sorvane::url::parse_form_urlencoded(sorvane::url::serialize_form_urlencoded(pairs)) != pairs) std::abort();
  const std::string decoded = sorvane::url::percent_decode(input);
  if (decoded.size() > input.size()) std::abort();
  return 0;
}
