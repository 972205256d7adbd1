#include "decode.h"
#include "decoders.h"
#include "utf8_output.h"

namespace sorvane::encoding {
namespace {

// Length of the well-formed sequence at `i`, or 0 when it is malformed; `bad` is then the
// length of the maximal subpart that one U+FFFD replaces.
std::size_t sequence_length(std::string_view s, std::size_t i, std::size_t& bad) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  bad = 1;
  if (b0 < 0x80) return 1;
  std::size_t needed = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    needed = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    needed = 2;
    if (b0 == 0xE0) lower = 0xA0;
    if (b0 == 0xED) upper = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    needed = 3;
    if (b0 == 0xF0) lower = 0x90;
    if (b0 == 0xF4) upper = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k <= needed; ++k) {
    if (i + k >= s.size()) return 0;
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (b < lower || b > upper) return 0;
    lower = 0x80;
    upper = 0xBF;
    bad = k + 1;
  }
  return needed + 1;
}

}  // namespace

void decode_utf8(std::string_view bytes, std::string& out) {
  // Well-formed runs are copied unchanged; only malformed subparts are rewritten.
  std::size_t run_start = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t bad = 0;
    const std::size_t length = sequence_length(bytes, i, bad);
    if (length > 0) {
      i += length;
      continue;
    }
    out.append(bytes.substr(run_start, i - run_start));
    append_utf8(out, kReplacement);
    i += bad;
    run_start = i;
  }
  out.append(bytes.substr(run_start));
}

std::string utf8_decode_without_bom(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  decode_utf8(bytes, out);
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char lead = data[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // Most of a Japanese text: three bytes whose lead allows any continuation (not E0 or ED).
    if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && i + 2 < bytes.size() && (data[i + 1] & 0xC0) == 0x80 &&
        (data[i + 2] & 0xC0) == 0x80) {
      i += 3;
      continue;
    }
    std::size_t bad = 0;
    const std::size_t length = sequence_length(bytes, i, bad);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace sorvane::encoding
