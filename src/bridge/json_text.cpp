#include "json_text.h"

#include <array>
#include <cstdio>
#include <string_view>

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

void append(std::string& out, const json& value) {
  switch (value.type()) {
    case json::value_t::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, member] : value.get_ref<const json::object_t&>()) {
        if (!first) out.push_back(',');
        first = false;
        append_text(out, key);
        out.push_back(':');
        append(out, member);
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
        append(out, item);
      }
      out.push_back(']');
      return;
    }
    case json::value_t::string:
      append_text(out, value.get_ref<const std::string&>());
      return;
    default:
      out += dumped(value);
  }
}

}  // namespace

std::string json_text(const nlohmann::json& value) {
  std::string out;
  append(out, value);
  return out;
}

}  // namespace sorvane::bridge
