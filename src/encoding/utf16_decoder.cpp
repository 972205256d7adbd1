#include "decoders.h"
#include "utf8_output.h"

namespace sorvane::encoding {

void decode_utf16(std::string_view bytes, bool big_endian, std::string& out) {
  char32_t lead_surrogate = 0;
  const std::size_t pairs = bytes.size() / 2;
  for (std::size_t i = 0; i < pairs; ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    const char32_t unit = big_endian ? (first << 8 | second) : (second << 8 | first);
    if (lead_surrogate != 0) {
      const char32_t lead = lead_surrogate;
      lead_surrogate = 0;
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00));
        continue;
      }
      // An unpaired lead surrogate is replaced and the unit after it read afresh.
      append_utf8(out, kReplacement);
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      lead_surrogate = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      append_utf8(out, kReplacement);
    } else {
      append_utf8(out, unit);
    }
  }
  // A dangling lead surrogate and an odd trailing byte together make one U+FFFD.
  if (lead_surrogate != 0 || bytes.size() % 2 != 0) append_utf8(out, kReplacement);
}

}  // namespace sorvane::encoding
