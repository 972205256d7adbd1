#include "decoders.h"
#include "tables.h"
#include "utf8_output.h"

namespace sorvane::encoding {

void decode_single_byte(std::string_view bytes, std::span<const std::uint16_t> upper_half, std::string& out) {
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      const char32_t cp = upper_half[byte - 0x80];
      append_utf8(out, cp != 0 ? cp : kReplacement);
    }
  }
}

void decode_x_user_defined(std::string_view bytes, std::string& out) {
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    append_utf8(out, byte < 0x80 ? byte : 0xF780 + byte - 0x80);
  }
}

}  // namespace sorvane::encoding
