#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "decode.h"
#include "testing/shared_testdata.h"

namespace sorvane::encoding {
namespace {

using namespace std::string_literals;

struct Case {
  std::string label, bytes, text;
};

void expect_decodes(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(decode(c.bytes, c.label), c.text) << c.label << ": " << ::testing::PrintToString(c.bytes);
}

TEST(Decode, ByteOrderMarkOverridesLabelAndIsRemoved) {
  expect_decodes({
      {"Shift_JIS", "\xEF\xBB\xBF\xE6\x97\xA5", "日"},
      {"utf-8", "\xFF\xFE\xE5\x65", "日"},
      {"windows-1252", "\xFE\xFF\x65\xE5", "日"},
      {"utf-16be", "\xFF\xFE\x41\x00"s, "A"},
      {"iso-2022-kr", "\xEF\xBB\xBFok", "ok"},
      {"utf-8", "\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBB\xBF"},  // only the first mark is a BOM
      {"utf-16le", "\x41\x00"s, "A"},
  });
}

TEST(Decode, UnknownOrEmptyLabelMeansUtf8) {
  expect_decodes({
      {"", "\xE6\x97\xA5", "日"},
      {"no-such-encoding", "caf\xC3\xA9", "café"},
      {"", "\x93\xFA", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  });
}

TEST(Decode, Utf8MalformedSequencesBecomeReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  expect_decodes({
      {"utf-8", "a\x80" "b", "a" + fffd + "b"},
      {"utf-8", "\xE6\x97", fffd},                        // truncated at the end: one replacement
      {"utf-8", "\xE6\x97" "A", fffd + "A"},              // the byte that broke the sequence is kept
      {"utf-8", "\xE0\x80\x80", fffd + fffd + fffd},      // overlong
      {"utf-8", "\xED\xA0\x80", fffd + fffd + fffd},      // surrogate
      {"utf-8", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"utf-8", "\xF0\x9F\x98\x80\xC0\xAF", "\xF0\x9F\x98\x80" + fffd + fffd},
      {"utf-8", "\0"s, "\0"s},
  });
}

TEST(Decode, Utf16BothByteOrders) {
  const std::string fffd = "\xEF\xBF\xBD";
  expect_decodes({
      {"utf-16le", "\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
      {"utf-16be", "\xD8\x3D\xDE\x00"s, "\xF0\x9F\x98\x80"},
      {"utf-16", "A\x00"s, "A"},  // the bare label means little-endian
      {"utf-16le", "\x00\xDC" "A\x00"s, fffd + "A"},       // lone trail surrogate
      {"utf-16le", "\x3D\xD8" "A\x00"s, fffd + "A"},       // lead surrogate before a plain unit
      {"utf-16le", "\x3D\xD8\x3D\xD8\x00\xDE"s, fffd + "\xF0\x9F\x98\x80"},
      {"utf-16le", "A\x00" "B"s, "A" + fffd},              // odd trailing byte
      {"utf-16le", "\x3D\xD8" "B", fffd},                 // lead surrogate and odd byte: one replacement
  });
}

TEST(Decode, SingleByteEncodings) {
  expect_decodes({
      {"latin1", "\x80\x81\x9F\xE9", "\xE2\x82\xAC\xC2\x81\xC5\xB8\xC3\xA9"},  // ISO-8859-1 is read as windows-1252
      {"windows-1252", "\x8D\x90\xFF", "\xC2\x8D\xC2\x90\xC3\xBF"},
      {"x-user-defined", "A\x80\xFF", "A\xEF\x9E\x80\xEF\x9F\xBF"},
      {"koi8-r", "\xC1\xC2", "\xD0\xB0\xD0\xB1"},
      {"iso-8859-7", "\xE1", "\xCE\xB1"},
      {"windows-1251", "\xC0", "\xD0\x90"},
      {"iso-8859-6", "\xA1", "\xEF\xBF\xBD"},  // an unassigned byte
      {"iso-8859-16", "\x85\xA4\xAA\xFE", "\xC2\x85\xE2\x82\xAC\xC8\x98\xC8\x9B"},
  });
}

TEST(Decode, ReplacementEncodingGivesOneReplacementCharacter) {
  expect_decodes({
      {"iso-2022-kr", "\x1B$)Cabc", "\xEF\xBF\xBD"},
      {"hz-gb-2312", "", ""},
  });
}

// Every encoding must at least carry ASCII through, which also shows that each ICU converter opens.
TEST(Decode, EveryEncodingDecodesAscii) {
  SORVANE_SKIP_WITHOUT_SHARED_TESTDATA("whatwg-encoding");
  std::ifstream in(sorvane::testing::shared_testdata("whatwg-encoding") / "encodings.json");
  for (const auto& group : nlohmann::json::parse(in)) {
    for (const auto& encoding : group["encodings"]) {
      const std::string name = encoding["name"];
      if (name == "replacement" || name.starts_with("UTF-16")) continue;
      EXPECT_EQ(decode("Az09<>&", name), "Az09<>&") << name;
    }
  }
}

}  // namespace
}  // namespace sorvane::encoding
