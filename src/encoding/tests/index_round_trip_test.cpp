#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "decode.h"
#include "testing/shared_testdata.h"

namespace sorvane::encoding {
namespace {

std::map<unsigned, char32_t> read_index(const std::string& file) {
  std::ifstream in(sorvane::testing::shared_testdata("whatwg-encoding") / file);
  std::map<unsigned, char32_t> index;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    unsigned pointer = 0;
    std::string code_point;
    if (fields >> pointer >> code_point) index[pointer] = static_cast<char32_t>(std::stoul(code_point, nullptr, 16));
  }
  return index;
}

std::string utf8_of(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
  } else {
    out += {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F))};
  }
  return out;
}

std::string bytes_of(std::initializer_list<unsigned> values) {
  std::string out;
  for (unsigned v : values) out += static_cast<char>(v);
  return out;
}

// Each index entry, written as the bytes that point at it, must decode to its code point in
// every encoding that uses the index: this pins the generated tables and the pointer arithmetic.
TEST(IndexRoundTrip, EveryJis0208EntryDecodesInAllThreeEncodings) {
  SORVANE_SKIP_WITHOUT_SHARED_TESTDATA("whatwg-encoding");
  const auto index = read_index("index-jis0208.txt");
  ASSERT_GT(index.size(), 7000u);
  for (const auto& [pointer, cp] : index) {
    if (pointer >= 8836 && pointer <= 10715) continue;  // decoded as the user-defined area instead
    const unsigned lead = pointer / 188;
    const unsigned trail = pointer % 188;
    const std::string sjis = bytes_of({lead + (lead < 0x1F ? 0x81 : 0xC1), trail + (trail < 0x3F ? 0x40 : 0x41)});
    EXPECT_EQ(decode(sjis, "shift_jis"), utf8_of(cp)) << "pointer " << pointer;
    if (pointer >= 94 * 94) continue;
    const unsigned row = pointer / 94;
    const unsigned cell = pointer % 94;
    EXPECT_EQ(decode(bytes_of({row + 0xA1, cell + 0xA1}), "euc-jp"), utf8_of(cp)) << "pointer " << pointer;
    EXPECT_EQ(decode("\x1B$B" + bytes_of({row + 0x21, cell + 0x21}), "iso-2022-jp"), utf8_of(cp)) << "pointer " << pointer;
  }
}

TEST(IndexRoundTrip, EveryJis0212EntryDecodesInEucJp) {
  SORVANE_SKIP_WITHOUT_SHARED_TESTDATA("whatwg-encoding");
  const auto index = read_index("index-jis0212.txt");
  ASSERT_GT(index.size(), 6000u);
  for (const auto& [pointer, cp] : index) {
    EXPECT_EQ(decode(bytes_of({0x8F, pointer / 94 + 0xA1, pointer % 94 + 0xA1}), "euc-jp"), utf8_of(cp))
        << "pointer " << pointer;
  }
}

TEST(IndexRoundTrip, EveryWindows1252EntryDecodes) {
  SORVANE_SKIP_WITHOUT_SHARED_TESTDATA("whatwg-encoding");
  const auto index = read_index("index-windows-1252.txt");
  ASSERT_EQ(index.size(), 128u);
  for (const auto& [pointer, cp] : index) {
    EXPECT_EQ(decode(bytes_of({pointer + 0x80}), "windows-1252"), utf8_of(cp)) << "pointer " << pointer;
  }
}

}  // namespace
}  // namespace sorvane::encoding
