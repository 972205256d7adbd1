#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sorvane::desktop_proxy {

// GLib answers a look-up with proxy URIs, best first, "direct://" meaning none; libcurl takes
// one proxy URL. The first answer libcurl can use wins, and nullopt stands for a direct
// connection. GLib's SOCKS 5 leaves host names to the proxy, so it becomes libcurl's socks5h.
std::optional<std::string> curl_proxy_from(const std::vector<std::string>& answers);

}  // namespace sorvane::desktop_proxy
