#pragma once

#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "http/client.h"
#include "proxy/api_response.h"

namespace sorvane::proxy {

// Origins of the catalogue services, without a trailing slash.
struct Upstreams {
  std::string ndl, cinii, jstage, crossref;
  static Upstreams production();
};

struct Timeouts {
  std::chrono::milliseconds page_meta{18000}, other{10000};
};

// How tests reach their loopback servers under ordinary host names; the installed program has none.
struct TestRoutes {
  std::vector<std::string> connect_to;  // libcurl CONNECT_TO entries applied to every request
  // The page reader refuses loopback addresses, even behind a route, except 127.0.0.1 on these ports.
  std::set<std::uint16_t> page_reader_loopback_ports;
};

class RouteProxy {
 public:
  // `proxy_choice` names the proxy of each request, the page reader's included.
  explicit RouteProxy(Upstreams upstreams, Timeouts timeouts = {}, TestRoutes test_routes = {},
                      http::ProxyChoice proxy_choice = {});

  // Blocking and thread-safe: every call builds its own HTTP client.
  ApiResponse api_get(std::string_view path) const;

 private:
  Upstreams upstreams_;
  Timeouts timeouts_;
  TestRoutes test_routes_;
  http::ProxyChoice proxy_choice_;
};

}  // namespace sorvane::proxy
