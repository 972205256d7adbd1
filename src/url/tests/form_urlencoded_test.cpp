#include <gtest/gtest.h>

#include "url.h"
#include "url_test_data.h"

namespace sorvane::url {
namespace {

TEST(FormUrlencoded, ParsesPiecesInOrderWithDuplicates) {
  const FormPairs expected = {{"title", "a b+c"}, {"flag", ""}, {"", "v"}, {"x", "1=2"}, {"title", "日本"}};
  EXPECT_EQ(parse_form_urlencoded("title=a+b%2Bc&&flag&=v&x=1=2&title=%E6%97%A5%e6%9c%ac&"), expected);
}

TEST(FormUrlencoded, MalformedPercentAndUtf8) {
  const FormPairs expected = {{"a", "%zz%4"}, {"b", "\xEF\xBF\xBD" "x"}, {"c", "\xEF\xBF\xBD"}};
  EXPECT_EQ(parse_form_urlencoded("a=%zz%4&b=%FFx&c=%E6%97"), expected);
}

TEST(FormUrlencoded, SerialisesOnlyUnreservedCharactersLiterally) {
  const FormPairs pairs = {{"title", "a b*-._~!'()"}, {"doi", "10.1000/abc"}, {"q", "日"}, {"e", ""}};
  EXPECT_EQ(serialize_form_urlencoded(pairs), "title=a+b*-._%7E%21%27%28%29&doi=10.1000%2Fabc&q=%E6%97%A5&e=");
  EXPECT_EQ(serialize_form_urlencoded({}), "");
  EXPECT_EQ(form_urlencode("10.1000/a b"), "10.1000%2Fa+b");
}

TEST(FormUrlencoded, RoundTripsArbitraryText) {
  const FormPairs pairs = {{"k=&+%", "v \t\n#?\xE3\x80\x80"}};
  EXPECT_EQ(parse_form_urlencoded(serialize_form_urlencoded(pairs)), pairs);
}

TEST(PercentDecode, DecodesValidTriplesOnly) {
  EXPECT_EQ(percent_decode("%41%4a%zz%%4+%"), "AJ%zz%%4+%");
  EXPECT_EQ(percent_decode("%00%FF"), std::string("\0\xFF", 2));
}

// The UTF-8 columns of the shared percent-encoding cases, through a query and a fragment.
TEST(PercentEncoding, SharedUtf8CasesPass) {
  SORVANE_SKIP_WITHOUT_SHARED_TESTDATA("wpt-url");
  for (const auto& test : testing::load_wpt_json("percent-encoding.json")) {
    if (!test.is_object()) continue;
    const std::string input = test["input"];
    const std::string expected = test["output"]["utf-8"];
    const auto url = parse("https://doesnotmatter.invalid/?" + input + "#" + input);
    ASSERT_TRUE(url) << input;
    EXPECT_EQ(url->query, expected) << input;
    EXPECT_EQ(url->fragment, expected) << input;
  }
}

}  // namespace
}  // namespace sorvane::url
