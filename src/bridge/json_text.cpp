#include "json_text.h"

#include <array>
#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

#include "encoding/decode.h"

namespace sorvane::bridge {

namespace {

using nlohmann::json;

std::string dumped(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// The bytes a JSON string cannot hold as they are: the control characters, the quote and the backslash.
constexpr std::array<bool, 256> kEscaped = [] {
  std::array<bool, 256> escaped{};
  for (int byte = 0; byte < 0x20; ++byte) escaped[byte] = true;
  escaped['"'] = true;
  escaped['\\'] = true;
  return escaped;
}();

void append_text(std::string& out, const std::string& text) {
  // Ill-formed text is left to the library, which writes replacement characters.
  if (!encoding::is_valid_utf8(text)) {
    out += dumped(text);
    return;
  }
  // A stored library has a quote every few dozen bytes: room for them all is taken at once.
  out.reserve(out.size() + text.size() + text.size() / 8 + 2);
  out.push_back('"');
  std::size_t run = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (!kEscaped[byte]) continue;
    out.append(text, run, at - run);
    run = at + 1;
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        std::array<char, 7> escape{};
        std::snprintf(escape.data(), escape.size(), "\\u%04x", static_cast<unsigned>(byte));
        out += escape.data();
      }
    }
  }
  out.append(text, run, text.size() - run);
  out.push_back('"');
}

// The strings an answer carries after its outline.
struct LongStrings {
  std::string_view marker;
  std::vector<const std::string*> taken;
};

bool travels_apart(const std::string& text) {
  return text.size() >= kAnswerLongString && text.find('\0') == std::string::npos && encoding::is_valid_utf8(text);
}

// Of valid UTF-8: every byte but a continuation byte starts a code point, and those of four
// bytes take two code units.
std::size_t utf16_length(const std::string& text) {
  std::size_t units = 0;
  for (const char byte : text) {
    const auto value = static_cast<unsigned char>(byte);
    units += (value & 0xC0) != 0x80;
    units += value >= 0xF0;
  }
  return units;
}

void append(std::string& out, const json& value, LongStrings* long_strings) {
  switch (value.type()) {
    case json::value_t::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, member] : value.get_ref<const json::object_t&>()) {
        if (!first) out.push_back(',');
        first = false;
        append_text(out, key);
        out.push_back(':');
        append(out, member, long_strings);
      }
      out.push_back('}');
      return;
    }
    case json::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& item : value.get_ref<const json::array_t&>()) {
        if (!first) out.push_back(',');
        first = false;
        append(out, item, long_strings);
      }
      out.push_back(']');
      return;
    }
    case json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      if (long_strings && travels_apart(text)) {
        append_text(out, std::string(long_strings->marker) + ":" + std::to_string(long_strings->taken.size()));
        long_strings->taken.push_back(&text);
        return;
      }
      append_text(out, text);
      return;
    }
    default:
      out += dumped(value);
  }
}

}  // namespace

std::string json_text(const nlohmann::json& value) {
  std::string out;
  append(out, value, nullptr);
  return out;
}

std::string answer_text(const nlohmann::json& value, std::string_view marker) {
  LongStrings long_strings{marker, {}};
  std::string outline;
  append(outline, value, &long_strings);
  if (long_strings.taken.empty()) return outline;
  std::string out = "~";
  out += marker;
  std::size_t bytes = 0;
  for (const std::string* text : long_strings.taken) {
    out += ' ';
    out += std::to_string(utf16_length(*text));
    bytes += text->size();
  }
  out.reserve(out.size() + outline.size() + bytes + 2);
  out += '\n';
  out += outline;
  out += '\n';
  for (const std::string* text : long_strings.taken) out += *text;
  return out;
}

std::string answer_text(const nlohmann::json& value) {
  std::random_device source;
  std::array<char, 17> marker{};
  std::snprintf(marker.data(), marker.size(), "%08x%08x", source(), source());
  return answer_text(value, std::string_view(marker.data(), 16));
}

}  // namespace sorvane::bridge
