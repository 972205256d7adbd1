#include "decoders.h"
#include "double_byte.h"
#include "tables.h"
#include "utf8_output.h"

namespace sorvane::encoding {

void decode_euc_jp(std::string_view bytes, std::string& out) {
  unsigned lead = 0;
  bool jis0212 = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (lead == 0x8E && byte >= 0xA1 && byte <= 0xDF) {
      lead = 0;
      append_utf8(out, 0xFF61 - 0xA1 + byte);
      continue;
    }
    if (lead == 0x8F && byte >= 0xA1 && byte <= 0xFE) {
      jis0212 = true;
      lead = byte;
      continue;
    }
    if (lead != 0) {
      char32_t cp = 0;
      if (lead >= 0xA1 && lead <= 0xFE && byte >= 0xA1 && byte <= 0xFE) {
        const auto& index = jis0212 ? k_jis0212 : k_jis0208;
        const std::size_t pointer = (lead - 0xA1) * 94 + byte - 0xA1;
        cp = pointer < index.size() ? index[pointer] : 0;
      }
      lead = 0;
      jis0212 = false;
      if (!append_pair_result(out, cp, byte)) --i;
      continue;
    }
    if (byte < 0x80) {
      out += static_cast<char>(byte);
    } else if (byte == 0x8E || byte == 0x8F || (byte >= 0xA1 && byte <= 0xFE)) {
      lead = byte;
    } else {
      append_utf8(out, kReplacement);
    }
  }
  if (lead != 0) append_utf8(out, kReplacement);
}

}  // namespace sorvane::encoding
