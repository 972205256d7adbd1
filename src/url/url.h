#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvane::url {

// A URL record as the URL Standard defines it.
struct Url {
  std::string scheme;                 // lower case, without ':'
  std::string username, password;
  std::optional<std::string> host;    // serialised host: domain, IPv4 dotted, IPv6 in brackets; nullopt = null host
  std::optional<std::uint16_t> port;  // nullopt when default or absent
  std::vector<std::string> path;      // path segments (already percent-encoded); for an opaque path, one element
  bool opaque_path = false;
  std::optional<std::string> query;   // without '?'
  std::optional<std::string> fragment;// without '#'
  std::string href() const;           // URL serializer
  std::string pathname() const;       // path serializer
  bool is_special() const;
};

std::optional<Url> parse(std::string_view input, const Url* base = nullptr);  // nullopt = failure

using FormPairs = std::vector<std::pair<std::string, std::string>>;
FormPairs parse_form_urlencoded(std::string_view input);            // names/values as UTF-8 (invalid bytes -> U+FFFD)
std::string serialize_form_urlencoded(const FormPairs& pairs);       // '+' for space, upper-case hex
std::string percent_decode(std::string_view input);                  // bytes, no '+' handling
std::string form_urlencode(std::string_view value);                  // one name or value as serialize_form_urlencoded writes it

}  // namespace sorvane::url
