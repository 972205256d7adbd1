#include <gtest/gtest.h>

#include <cctype>

#include "scheme.h"
#include "url.h"
#include "url_test_data.h"

namespace sorvane::url {
namespace {

using testing::joined;
using testing::load_wpt_json;
using testing::view_of;

// The scheme a case is about: the input's own, or the base's when the input has none.
std::string scheme_of_case(const std::string& input, const nlohmann::json& base) {
  std::string cleaned;
  for (char c : input) {
    if (c != '\t' && c != '\n' && c != '\r' && (!cleaned.empty() || static_cast<unsigned char>(c) > 0x20)) cleaned += c;
  }
  std::string scheme;
  for (char c : cleaned) {
    if (c == ':' && !scheme.empty()) return scheme;
    if (!(std::isalpha(static_cast<unsigned char>(c)) ||
          (!scheme.empty() && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')))) {
      break;
    }
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (!base.is_string()) return {};
  const auto parsed_base = parse(base.get<std::string>());
  return parsed_base ? parsed_base->scheme : std::string();
}

// Runs every case of urltestdata.json whose scheme is (or is not) special and returns the
// inputs of those that do not give the expected result.
std::vector<std::string> failing_cases(bool special) {
  std::vector<std::string> failures;
  for (const auto& test : load_wpt_json("urltestdata.json")) {
    if (!test.is_object()) continue;
    const std::string input = test["input"];
    if (is_special_scheme(scheme_of_case(input, test["base"])) != special) continue;
    std::optional<Url> base;
    if (test["base"].is_string()) {
      base = parse(test["base"].get<std::string>());
      if (!base) {
        failures.push_back(input + " (base did not parse)");
        continue;
      }
    }
    const auto url = parse(input, base ? &*base : nullptr);
    if (test.value("failure", false)) {
      if (url) failures.push_back(input + " (parsed as " + url->href() + ", expected failure)");
      continue;
    }
    if (!url) {
      failures.push_back(input + " (failed, expected " + test["href"].get<std::string>() + ")");
      continue;
    }
    const auto view = view_of(*url);
    const std::pair<const char*, const std::string*> fields[] = {
        {"href", &view.href},         {"protocol", &view.protocol}, {"username", &view.username},
        {"password", &view.password}, {"host", &view.host},         {"hostname", &view.hostname},
        {"port", &view.port},         {"pathname", &view.pathname}, {"search", &view.search},
        {"hash", &view.hash}};
    for (const auto& [name, actual] : fields) {
      if (test.contains(name) && test[name].get<std::string>() != *actual) {
        failures.push_back(input + " (" + name + " is " + *actual + ", expected " + test[name].get<std::string>() + ")");
      }
    }
    if (test.contains("searchParams")) {
      const std::string params = serialize_form_urlencoded(parse_form_urlencoded(url->query.value_or("")));
      if (params != test["searchParams"].get<std::string>()) failures.push_back(input + " (searchParams " + params + ")");
    }
  }
  return failures;
}

TEST(UrlStandardTestData, SpecialSchemeCasesAllPass) {
  SORVANE_SKIP_WITHOUT_SHARED_TESTDATA("wpt-url");
  const auto failures = failing_cases(true);
  EXPECT_TRUE(failures.empty()) << joined(failures);
}

TEST(UrlStandardTestData, NonSpecialSchemeCasesAllPass) {
  SORVANE_SKIP_WITHOUT_SHARED_TESTDATA("wpt-url");
  const auto failures = failing_cases(false);
  EXPECT_TRUE(failures.empty()) << joined(failures);
}

// The proxy resolves every look-up path against a fixed local base.
TEST(UrlParse, LookupPathsAgainstLocalBase) {
  struct Case {
    std::string input, pathname;
    std::optional<std::string> query;
  };
  const Case cases[] = {
      {"http://localhost/api/ndl", "/api/ndl", std::nullopt},
      {"http://localhost/api/ndl?", "/api/ndl", ""},
      {"http://localhost/api/ndl?title=a b&x=\"<'>", "/api/ndl", "title=a%20b&x=%22%3C%27%3E"},
      {"http://localhost/api/ndl?title=%E6%97%A5#frag", "/api/ndl", "title=%E6%97%A5"},
      {"http://localhost/api/ndl?title=\xE6\x97\xA5", "/api/ndl", "title=%E6%97%A5"},
      {"http://localhostapi/ndl", "/ndl", std::nullopt},
      {"http://localhost/api/./x/../ndl/", "/api/ndl/", std::nullopt},
      {"http://localhost/API/ndl", "/API/ndl", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto url = parse(c.input);
    ASSERT_TRUE(url) << c.input;
    EXPECT_EQ(url->pathname(), c.pathname) << c.input;
    EXPECT_EQ(url->query, c.query) << c.input;
  }
}

TEST(UrlParse, InvalidUtf8InInputBecomesReplacementCharacter) {
  const auto url = parse("http://example.com/a\xFF" "b?\xC3");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->pathname(), "/a%EF%BF%BDb");
  EXPECT_EQ(url->query, "%EF%BF%BD");
}

TEST(UrlParse, FailuresNeedingAnAbsoluteUrl) {
  for (const char* input : {"", "example.com/page", "//example.com", "http://", "http://exa mple.com/", "http://[::1/",
                            "http://example.com:65536/", "http://0x100000000/"}) {
    EXPECT_FALSE(parse(input)) << input;
  }
}

}  // namespace
}  // namespace sorvane::url
