#include "json_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace sorvane::bridge {
namespace {

using nlohmann::json;

std::string reference_dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

TEST(JsonText, WritesWhatTheLibraryDumpWrites) {
  const std::vector<std::string> texts = {
      "",
      "plain",
      "\"quoted\" at both ends\"",
      "back\\slash\\",
      std::string("\x01\x1f\x7f\b\f\n\r\t", 8),
      std::string("nul\0inside", 10),
      "近代日本における家族と地域社会の研究",
      "\xF0\x9F\x93\x9A and \xE2\x80\xA8",
      "\xFF lone byte",
      "cut short \xE3\x81",
      "overlong \xC0\xAF",
      "surrogate \xED\xA0\x80",
      "above the last code point \xF4\x90\x80\x80",
      "\xE0\x9F\x80 overlong three-byte",
      "\xF0\x8F\xBF\xBF overlong four-byte",
  };
  for (const auto& text : texts) {
    EXPECT_EQ(json_text(json(text)), reference_dump(json(text))) << text;
    const json nested = {{"key", text}, {text, json::array({text, 1, nullptr})}};
    EXPECT_EQ(json_text(nested), reference_dump(nested)) << text;
  }
  const std::vector<json> values = {
      nullptr, true, false, 0, -0.0, 1.5, 1e300, std::numeric_limits<std::uint64_t>::max(),
      std::numeric_limits<std::int64_t>::min(), json::array(), json::object(),
      json::parse(R"([{"key":"application_state","value":"{\"references\":[{\"title\":\"題\"}]}"},{"key":"b","value":"7"}])"),
  };
  for (const auto& value : values) EXPECT_EQ(json_text(value), reference_dump(value)) << reference_dump(value);
}

TEST(JsonText, LongTextWithEscapesThroughout) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "{\"title\":\"第" + std::to_string(i) + "報\",\"memo\":\"行\\n次\"}\n";
  EXPECT_EQ(json_text(json(text)), reference_dump(json(text)));
}

}  // namespace
}  // namespace sorvane::bridge
