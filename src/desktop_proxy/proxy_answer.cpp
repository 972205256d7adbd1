#include "desktop_proxy/proxy_answer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace sorvane::desktop_proxy {
namespace {

// GLib's scheme, and what libcurl calls the same kind of proxy.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kSchemes{{
    {"http", "http"},
    {"https", "https"},
    {"socks", "socks5h"},
    {"socks5", "socks5h"},
    {"socks4a", "socks4a"},
    {"socks4", "socks4"},
}};

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

std::optional<std::string> curl_proxy_from(const std::vector<std::string>& answers) {
  for (const std::string& answer : answers) {
    const std::size_t separator = answer.find("://");
    if (separator == std::string::npos) continue;
    const std::string scheme = ascii_lower(std::string_view(answer).substr(0, separator));
    if (scheme == "direct") return std::nullopt;
    const std::string_view rest = std::string_view(answer).substr(separator + 3);
    if (rest.empty()) continue;
    for (const auto& [glib, curl] : kSchemes) {
      if (scheme == glib) return std::string(curl) + "://" + std::string(rest);
    }
  }
  return std::nullopt;
}

}  // namespace sorvane::desktop_proxy
