#include "http/content_type.h"

#include <gtest/gtest.h>

namespace sorvane::http {
namespace {

TEST(CharsetParameter, FindsTheFirstCharsetParameter) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"text/html; charset=Shift_JIS", "Shift_JIS"},
      {"text/xml;CHARSET=\"euc-jp\"", "euc-jp"},
      {"text/html ;  Charset = utf-8 ", "utf-8"},
      {"text/html; foo=1; charset=sjis; charset=utf-8", "sjis"},
      {"text/html; charset=", ""},
      {"text/html; xcharset=sjis", std::nullopt},
      {"text/html", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(charset_parameter(value), expected) << value;
}

TEST(DecodeBody, UsesTheCharsetOfTheContentType) {
  const std::string shift_jis_nihon = "\x93\xFA\x96\x7B";  // 日本
  EXPECT_EQ(decode_body(shift_jis_nihon, std::string("text/xml; charset=Shift_JIS")), "日本");
  EXPECT_EQ(decode_body("\xEF\xBB\xBFok", std::string("text/plain; charset=Shift_JIS")), "ok");
  EXPECT_EQ(decode_body("日本", std::nullopt), "日本");
}

}  // namespace
}  // namespace sorvane::http
