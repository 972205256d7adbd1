#include "decode.h"

#include <array>

#include "decoders.h"
#include "tables.h"
#include "utf8_output.h"

namespace sorvane::encoding {
namespace {

// Encodings whose standard decoders ICU's converters reproduce, by ICU converter name.
struct IcuEncoding {
  std::string_view name;
  const char* converter;
};

constexpr std::array<IcuEncoding, 30> kIcuEncodings{{
    {"IBM866", "ibm-866_P100-1995"},
    {"ISO-8859-2", "ISO-8859-2"},
    {"ISO-8859-3", "ISO-8859-3"},
    {"ISO-8859-4", "ISO-8859-4"},
    {"ISO-8859-5", "ISO-8859-5"},
    {"ISO-8859-6", "ISO-8859-6"},
    {"ISO-8859-7", "ISO-8859-7"},
    {"ISO-8859-8", "ISO-8859-8"},
    {"ISO-8859-8-I", "ISO-8859-8"},
    {"ISO-8859-10", "ISO-8859-10"},
    {"ISO-8859-13", "ISO-8859-13"},
    {"ISO-8859-14", "ISO-8859-14"},
    {"ISO-8859-15", "ISO-8859-15"},
    {"KOI8-R", "KOI8-R"},
    {"KOI8-U", "KOI8-U"},
    {"macintosh", "macintosh"},
    {"windows-874", "windows-874"},
    {"windows-1250", "windows-1250"},
    {"windows-1251", "windows-1251"},
    {"windows-1253", "windows-1253"},
    {"windows-1254", "windows-1254"},
    {"windows-1255", "windows-1255"},
    {"windows-1256", "windows-1256"},
    {"windows-1257", "windows-1257"},
    {"windows-1258", "windows-1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic"},
    {"GBK", "gb18030"},
    {"gb18030", "gb18030"},
    {"Big5", "Big5-HKSCS"},
    {"EUC-KR", "windows-949"},
}};

void decode_as(std::string_view name, std::string_view bytes, std::string& out) {
  if (name == "UTF-8") return decode_utf8(bytes, out);
  if (name == "UTF-16LE") return decode_utf16(bytes, false, out);
  if (name == "UTF-16BE") return decode_utf16(bytes, true, out);
  if (name == "Shift_JIS") return decode_shift_jis(bytes, out);
  if (name == "EUC-JP") return decode_euc_jp(bytes, out);
  if (name == "ISO-2022-JP") return decode_iso_2022_jp(bytes, out);
  if (name == "windows-1252") return decode_single_byte(bytes, k_windows_1252, out);
  if (name == "ISO-8859-16") return decode_single_byte(bytes, k_iso_8859_16, out);
  if (name == "x-user-defined") return decode_x_user_defined(bytes, out);
  if (name == "replacement") {
    // Encodings that are unsafe to sniff as text decode to a single replacement character.
    if (!bytes.empty()) append_utf8(out, kReplacement);
    return;
  }
  for (const auto& icu : kIcuEncodings) {
    if (icu.name == name) return decode_with_icu(bytes, icu.converter, out);
  }
  decode_utf8(bytes, out);
}

}  // namespace

std::string decode(std::string_view bytes, std::string_view label) {
  std::string name = resolve_label(label).value_or("UTF-8");
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    name = "UTF-8";
    bytes.remove_prefix(3);
  } else if (bytes.starts_with("\xFE\xFF")) {
    name = "UTF-16BE";
    bytes.remove_prefix(2);
  } else if (bytes.starts_with("\xFF\xFE")) {
    name = "UTF-16LE";
    bytes.remove_prefix(2);
  }
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  decode_as(name, bytes, out);
  return out;
}

}  // namespace sorvane::encoding
