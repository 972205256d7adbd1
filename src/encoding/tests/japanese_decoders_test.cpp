#include <gtest/gtest.h>

#include "decode.h"

namespace sorvane::encoding {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

struct Case {
  std::string bytes, text;
};

void expect_decodes(const char* label, const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(decode(c.bytes, label), c.text) << label << ": " << testing::PrintToString(c.bytes);
}

TEST(ShiftJis, DecodesTheStandardsMapping) {
  expect_decodes("shift_jis", {
      {"\x93\xFA\x96\x7B\x8C\xEA", "日本語"},
      {"\xB1\xDF", "ｱﾟ"},                            // half-width katakana
      {"\x87\x40", "①"},                              // NEC row 13
      {"\xF0\x40\xF9\xFC", "\xEE\x80\x80\xEE\x9D\x97"},  // user-defined area to U+E000..U+E757
      {"\x5C\x7E\x80", "\\~\xC2\x80"},
      {"\xA0\xFD\xFE\xFF", kFffd + kFffd + kFffd + kFffd},
      {"\x81 ", kFffd + " "},                          // ASCII after a bad lead is kept
      {"\x81" "A", "\xE3\x80\x81"},
      {"\x81\x7F", kFffd + "\x7F"},                    // 0x7F is no trail byte but is ASCII
      {"\x85\x40", kFffd + "@"},                       // a pointer with no code point
      {"\x93", kFffd},                                 // truncated
  });
}

TEST(EucJp, DecodesJis0208Jis0212AndKatakana) {
  expect_decodes("euc-jp", {
      {"\xC6\xFC\xCB\xDC\xB8\xEC", "日本語"},
      {"\x8E\xB1", "ｱ"},
      {"\x8F\xA2\xAF", "˘"},
      {"\x8F\xB0\xA1", "丂"},
      {"\x8E\xE0", kFffd},                            // a non-ASCII trail byte is consumed
      {"\x8F\xA2" "A", kFffd + "A"},
      {"\xC6" "A", kFffd + "A"},
      {"\xC6", kFffd},
      {"\x8F", kFffd},
      {"\xA1\xA1\x8F\xA1\xA1", "\xE3\x80\x80" + kFffd},  // JIS X 0212 row 1 is empty
  });
}

TEST(Iso2022Jp, FollowsEscapeSequences) {
  expect_decodes("iso-2022-jp", {
      {"\x1B$B" "F|K\\8l" "\x1B(B", "日本語"},
      {"a\x1B$@F|\x1B(Bb", "a日b"},
      {"\x1B(J\\~", "\xC2\xA5\xE2\x80\xBE"},  // JIS Roman
      {"\x1B(I\x31", "ｱ"},                    // half-width katakana
      {"\x1B$B\x1B(B", kFffd},                 // two escapes with nothing between
      {"\x1B$BF", kFffd},                      // lead byte at the end
      {"\x1B$BF\x1B(Ba", kFffd + "a"},
      {"\x1B(X", kFffd + "(X"},                // unknown escape: the bytes after ESC are read again
      {"\x1B", kFffd},
      {"a\x0E" "b\x80", "a" + kFffd + "b" + kFffd},
      {"\x1B$B\x21\x21\x7F", "\xE3\x80\x80" + kFffd},
  });
}

}  // namespace
}  // namespace sorvane::encoding
