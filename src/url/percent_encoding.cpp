#include "percent_encoding.h"

#include "url.h"

#include <array>
#include <bitset>

namespace sorvane::url {
namespace {

bool in_c0_control_set(unsigned char b) { return b < 0x20 || b > 0x7E; }

bool in_query_set(unsigned char b) {
  return in_c0_control_set(b) || b == ' ' || b == '"' || b == '#' || b == '<' || b == '>';
}

bool in_path_set(unsigned char b) {
  return in_query_set(b) || b == '?' || b == '^' || b == '`' || b == '{' || b == '}';
}

bool in_userinfo_set(unsigned char b) {
  switch (b) {
    case '/': case ':': case ';': case '=': case '@': case '[': case '\\': case ']': case '|':
      return true;
    default:
      return in_path_set(b);
  }
}

bool in_component_set(unsigned char b) {
  return in_userinfo_set(b) || b == '$' || b == '%' || b == '&' || b == '+' || b == ',';
}

}  // namespace

namespace {

bool compute_in_set(unsigned char b, EncodeSet set) {
  switch (set) {
    case EncodeSet::c0_control:
      return in_c0_control_set(b);
    case EncodeSet::fragment:
      return in_c0_control_set(b) || b == ' ' || b == '"' || b == '<' || b == '>' || b == '`';
    case EncodeSet::query:
      return in_query_set(b);
    case EncodeSet::special_query:
      return in_query_set(b) || b == '\'';
    case EncodeSet::path:
      return in_path_set(b);
    case EncodeSet::userinfo:
      return in_userinfo_set(b);
    case EncodeSet::component:
      return in_component_set(b);
    case EncodeSet::form_urlencoded:
      return in_component_set(b) || b == '!' || b == '\'' || b == '(' || b == ')' || b == '~';
  }
  return true;
}

constexpr std::size_t kSetCount = static_cast<std::size_t>(EncodeSet::form_urlencoded) + 1;

// One lookup per byte: the parser asks for every byte of paths and queries.
const std::array<std::bitset<256>, kSetCount>& set_tables() {
  static const auto tables = [] {
    std::array<std::bitset<256>, kSetCount> built;
    for (std::size_t set = 0; set < kSetCount; ++set) {
      for (unsigned b = 0; b < 256; ++b) built[set][b] = compute_in_set(static_cast<unsigned char>(b), static_cast<EncodeSet>(set));
    }
    return built;
  }();
  return tables;
}

}  // namespace

bool in_encode_set(unsigned char b, EncodeSet set) { return set_tables()[static_cast<std::size_t>(set)][b]; }

void append_percent_encoded(std::string& out, unsigned char b, EncodeSet set) {
  static constexpr char hex[] = "0123456789ABCDEF";
  if (in_encode_set(b, set)) {
    out += '%';
    out += hex[b >> 4];
    out += hex[b & 0xF];
  } else {
    out += static_cast<char>(b);
  }
}

void append_percent_encoded(std::string& out, std::string_view bytes, EncodeSet set) {
  out.reserve(out.size() + bytes.size());
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (!in_encode_set(b, set)) continue;
    out.append(bytes.substr(run_start, i - run_start));
    append_percent_encoded(out, b, set);
    run_start = i + 1;
  }
  out.append(bytes.substr(run_start));
}

int hex_digit_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size()) {
      const int high = hex_digit_value(static_cast<unsigned char>(input[i + 1]));
      const int low = hex_digit_value(static_cast<unsigned char>(input[i + 2]));
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += input[i];
  }
  return out;
}

}  // namespace sorvane::url
