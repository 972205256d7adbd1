#include "decoders.h"
#include "double_byte.h"
#include "tables.h"
#include "utf8_output.h"

namespace sorvane::encoding {

void decode_shift_jis(std::string_view bytes, std::string& out) {
  unsigned lead = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (lead != 0) {
      const unsigned offset = byte < 0x7F ? 0x40 : 0x41;
      const unsigned lead_offset = lead < 0xA0 ? 0x81 : 0xC1;
      const bool trail = (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
      const unsigned pointer = trail ? (lead - lead_offset) * 188 + byte - offset : 0;
      lead = 0;
      if (trail && pointer >= 8836 && pointer <= 10715) {
        // The user-defined area maps onto the Private Use Area.
        append_utf8(out, 0xE000 - 8836 + pointer);
        continue;
      }
      const char32_t cp = trail && pointer < k_jis0208.size() ? k_jis0208[pointer] : 0;
      if (!append_pair_result(out, cp, byte)) --i;
      continue;
    }
    if (byte <= 0x80) {
      append_utf8(out, byte);
    } else if (byte >= 0xA1 && byte <= 0xDF) {
      append_utf8(out, 0xFF61 - 0xA1 + byte);
    } else if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
      lead = byte;
    } else {
      append_utf8(out, kReplacement);
    }
  }
  if (lead != 0) append_utf8(out, kReplacement);
}

}  // namespace sorvane::encoding
