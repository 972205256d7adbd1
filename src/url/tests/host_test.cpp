#include <gtest/gtest.h>

#include "url.h"
#include "url_test_data.h"

namespace sorvane::url {
namespace {

using testing::joined;
using testing::load_wpt_json;

// Code points whose UTS #46 mapping changed after Unicode 15.0, the version of the system's ICU
// (Georgian capitals, capital sharp s, Hangul fillers, some format and compatibility characters,
// CJK extensions added later). Cases holding them may only fail when the system's ICU is older.
constexpr std::pair<char32_t, char32_t> kChangedAfterIcuUnicode[] = {
    {0x04C0, 0x04C0}, {0x10A0, 0x10C5}, {0x10C7, 0x10C7}, {0x10CD, 0x10CD}, {0x115F, 0x1160},
    {0x17B4, 0x17B5}, {0x180E, 0x180E}, {0x1C89, 0x1C8A}, {0x1E9E, 0x1E9E}, {0x206A, 0x206F},
    {0x2132, 0x2132}, {0x2183, 0x2183}, {0x3164, 0x3164}, {0xFFA0, 0xFFA0}, {0x1D173, 0x1D17A},
    {0x2F868, 0x2F868}, {0x323B0, 0x3347F},
};

bool needs_newer_unicode(const std::string& utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
    for (const auto& [first, last] : kChangedAfterIcuUnicode) {
      if (cp >= first && cp <= last) return true;
    }
    i += length;
  }
  return false;
}

std::optional<std::string> host_of(const std::string& input) {
  const auto url = parse("https://" + input + "/x");
  if (!url) return std::nullopt;
  return url->host;
}

// Both files list a host input with its expected ASCII form, or null for failure.
std::vector<std::string> failing_host_cases(const char* file) {
  std::vector<std::string> failures;
  for (const auto& test : load_wpt_json(file)) {
    if (!test.is_object()) continue;
    const std::string input = test["input"];
    if (input.empty()) continue;  // an empty host cannot be written into a URL
    const auto expected =
        test["output"].is_null() ? std::nullopt : std::optional<std::string>(test["output"].get<std::string>());
    const auto actual = host_of(input);
    if (actual != expected && !needs_newer_unicode(input)) {
      failures.push_back(input + " -> " + actual.value_or("failure") + ", expected " + expected.value_or("failure"));
    }
  }
  return failures;
}

TEST(HostParsing, ToAsciiTestDataPasses) {
  SORVANE_SKIP_WITHOUT_SHARED_TESTDATA("wpt-url");
  const auto failures = failing_host_cases("toascii.json");
  EXPECT_TRUE(failures.empty()) << joined(failures);
}

TEST(HostParsing, IdnaConformanceDataPasses) {
  SORVANE_SKIP_WITHOUT_SHARED_TESTDATA("wpt-url");
  const auto failures = failing_host_cases("IdnaTestV2.json");
  EXPECT_TRUE(failures.empty()) << joined(failures);
}

// The page reader refuses local hosts by comparing the canonical host, so every spelling of
// the loopback addresses must serialise to the same text.
TEST(HostParsing, LoopbackSpellingsSerialiseCanonically) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://127.0.0.1/", "127.0.0.1"},
      {"http://2130706433/", "127.0.0.1"},
      {"http://0x7f.1/", "127.0.0.1"},
      {"http://127.1/", "127.0.0.1"},
      {"http://0177.0.0.1/", "127.0.0.1"},
      {"http://127.0.0.1./", "127.0.0.1"},
      {"http://%31%32%37.0.0.1/", "127.0.0.1"},
      {"http://\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1/", "127.0.0.1"},  // full-width digits
      {"http://LocalHost:8080/", "localhost"},
      {"http://[::1]/", "[::1]"},
      {"http://[0:0:0:0:0:0:0:1]/", "[::1]"},
      {"http://[0000:0000::0001]:443/", "[::1]"},
      {"http://[::ffff:127.0.0.1]/", "[::ffff:7f00:1]"},
      {"http://[1:0:0:2:0:0:0:3]/", "[1:0:0:2::3]"},
      {"http://[1:0:0:2:0:0:3:4]/", "[1::2:0:0:3:4]"},
  };
  for (const auto& [input, host] : cases) {
    const auto url = parse(input);
    ASSERT_TRUE(url) << input;
    EXPECT_EQ(url->host, host) << input;
  }
}

TEST(HostParsing, InvalidNumericAndBracketedHostsFail) {
  for (const char* input : {"http://1.2.3.4.5/", "http://256.0.0.1/", "http://1.2.3.0x100/", "http://4294967296/",
                            "http://1.2.3.09/", "http://[1:2:3:4:5:6:7:8:9]/", "http://[::1::]/", "http://[1.2.3.4]/",
                            "http://[::1.2.3.256]/", "http://[::1.2.3]/", "http://exa%00mple/", "http://a<b/"}) {
    EXPECT_FALSE(parse(input)) << input;
  }
}

}  // namespace
}  // namespace sorvane::url
