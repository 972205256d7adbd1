#include <algorithm>

#include "encoding/decode.h"
#include "percent_encoding.h"
#include "url.h"

namespace sorvane::url {
namespace {

std::string decode_form_component(std::string_view raw) {
  std::string plus_as_space(raw);
  std::replace(plus_as_space.begin(), plus_as_space.end(), '+', ' ');
  return encoding::utf8_decode_without_bom(percent_decode(plus_as_space));
}

}  // namespace

FormPairs parse_form_urlencoded(std::string_view input) {
  FormPairs pairs;
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('&', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view piece = input.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    const std::size_t equals = piece.find('=');
    const std::string_view name = piece.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
    pairs.emplace_back(decode_form_component(name), decode_form_component(value));
  }
  return pairs;
}

std::string form_urlencode(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c == ' ') {
      out += '+';
    } else {
      append_percent_encoded(out, static_cast<unsigned char>(c), EncodeSet::form_urlencoded);
    }
  }
  return out;
}

std::string serialize_form_urlencoded(const FormPairs& pairs) {
  std::string out;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0) out += '&';
    out += form_urlencode(pairs[i].first);
    out += '=';
    out += form_urlencode(pairs[i].second);
  }
  return out;
}

}  // namespace sorvane::url
