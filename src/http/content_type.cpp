#include "http/content_type.h"

#include <algorithm>
#include <cctype>

#include "encoding/decode.h"

namespace sorvane::http {
namespace {

std::string_view trim_spaces(std::string_view text) {
  auto is_space = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

bool is_charset_name(std::string_view name) {
  static constexpr std::string_view kCharset = "charset";
  return name.size() == kCharset.size() && std::equal(name.begin(), name.end(), kCharset.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

std::string unquote(std::string_view value) {
  if (value.size() < 2 || value.front() != '"') return std::string(value);
  std::string result;
  for (std::size_t i = 1; i < value.size() && value[i] != '"'; ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    result += value[i];
  }
  return result;
}

}  // namespace

std::optional<std::string> charset_parameter(std::string_view content_type) {
  std::size_t semicolon = content_type.find(';');
  while (semicolon != std::string_view::npos) {
    std::string_view rest = content_type.substr(semicolon + 1);
    std::size_t next = rest.find(';');
    std::string_view parameter = rest.substr(0, next);
    std::size_t equals = parameter.find('=');
    if (equals != std::string_view::npos && is_charset_name(trim_spaces(parameter.substr(0, equals)))) {
      return unquote(trim_spaces(parameter.substr(equals + 1)));
    }
    semicolon = next == std::string_view::npos ? next : semicolon + 1 + next;
  }
  return std::nullopt;
}

std::string decode_body(std::string_view body, const std::optional<std::string>& content_type) {
  std::optional<std::string> label = content_type ? charset_parameter(*content_type) : std::nullopt;
  return encoding::decode(body, label.value_or(""));
}

}  // namespace sorvane::http
