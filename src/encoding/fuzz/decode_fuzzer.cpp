#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "decode.h"

namespace {

constexpr std::array<std::string_view, 16> kLabels = {
    "utf-8", "shift_jis", "euc-jp", "iso-2022-jp", "utf-16le", "utf-16be", "windows-1252", "iso-8859-16",
    "x-user-defined", "koi8-r", "gb18030", "big5", "euc-kr", "iso-2022-kr", "windows-874", "",
};

}  // namespace

// The first byte picks the label; the rest is the body. Every decoder must give valid UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view label = kLabels[data[0] % kLabels.size()];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!sorvane::encoding::is_valid_utf8(sorvane::encoding::decode(bytes, label))) std::abort();
  return 0;
}
