#include "json_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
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

// What the page makes of an answer text: the outline parsed, each marker replaced by its string.
json read_answer(const std::string& text) {
  if (text.empty() || text[0] != '~') return json::parse(text);
  const auto header_end = text.find('\n');
  const auto outline_end = text.find('\n', header_end + 1);
  std::istringstream header(text.substr(1, header_end - 1));
  std::string marker;
  header >> marker;
  std::vector<std::string> taken;
  std::size_t at = outline_end + 1;
  for (std::size_t units; header >> units;) {
    std::size_t end = at;
    for (std::size_t counted = 0; counted < units; ++end) {
      const auto byte = static_cast<unsigned char>(text[end]);
      if ((byte & 0xC0) != 0x80) counted += byte >= 0xF0 ? 2 : 1;
    }
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    taken.push_back(text.substr(at, end - at));
    at = end;
  }
  EXPECT_EQ(at, text.size()) << "the lengths cover what follows the outline exactly";
  json value = json::parse(text.substr(header_end + 1, outline_end - header_end - 1));
  const std::function<void(json&)> put_back = [&](json& node) {
    if (node.is_string() && node.get<std::string>().rfind(marker + ":", 0) == 0) {
      node = taken.at(std::stoul(node.get<std::string>().substr(marker.size() + 1)));
    } else if (node.is_structured()) {
      for (auto& child : node) put_back(child);
    }
  };
  put_back(value);
  return value;
}

TEST(AnswerText, SmallValuesAreTheirJsonText) {
  const json value = json::parse(R"([{"key":"application_state","value":"{\"title\":\"題\"}"},{"key":"b","value":null}])");
  EXPECT_EQ(answer_text(value, "m"), json_text(value));
  EXPECT_EQ(answer_text(json(std::string(kAnswerLongString - 1, 'a')), "m"), json_text(json(std::string(kAnswerLongString - 1, 'a'))));
}

TEST(AnswerText, LongStringsFollowTheOutlineWithTheirUtf16Lengths) {
  std::string document = "{\"title\":\"𠮷野\",\"memo\":\"行\\n次\"}\n";
  while (document.size() < kAnswerLongString) document += document;
  const std::string second(kAnswerLongString, 'x');
  // A long key stays in the outline: only values travel apart.
  const std::string long_key(kAnswerLongString, 'k');
  const json rows = {{{"key", "state"}, {"value", document}, {"short", "not marker:0"}},
                     {{"key", "other"}, {"value", second}, {long_key, 1}}};
  const std::string text = answer_text(rows, "marker");
  ASSERT_EQ(text.rfind("~marker ", 0), 0u);
  // 𠮷 is four bytes and two code units, 野 and the rest of the Japanese three bytes and one.
  std::size_t units = 0;
  for (std::size_t at = 0; at < document.size();) {
    const auto byte = static_cast<unsigned char>(document[at]);
    const std::size_t size = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    units += size == 4 ? 2 : 1;
    at += size;
  }
  EXPECT_EQ(text.substr(0, text.find('\n')), "~marker " + std::to_string(units) + " " + std::to_string(second.size()));
  EXPECT_EQ(text.substr(text.size() - document.size() - second.size()), document + second) << "taken as they are, unescaped";
  EXPECT_EQ(read_answer(text), rows);
}

TEST(AnswerText, LongStringsThePageCouldNotTakeAsTheyAreStayInside) {
  std::string with_nul(kAnswerLongString, 'a');
  with_nul[10] = '\0';
  std::string ill_formed(kAnswerLongString, 'b');
  ill_formed[20] = '\xFF';
  for (const std::string& text : {with_nul, ill_formed}) {
    const json value = {{"value", text}};
    EXPECT_EQ(answer_text(value, "m"), json_text(value));
  }
}

TEST(AnswerText, EachAnswerHasAMarkerOfItsOwn) {
  const json value = json::array({std::string(kAnswerLongString, 'a')});
  const std::string first = answer_text(value);
  const std::string second = answer_text(value);
  EXPECT_NE(first.substr(0, first.find(' ')), second.substr(0, second.find(' ')));
  EXPECT_EQ(read_answer(first), value);
}

}  // namespace
}  // namespace sorvane::bridge
