#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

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

class RouteProxy {
 public:
  explicit RouteProxy(Upstreams upstreams, Timeouts timeouts = {});
  // libcurl CONNECT_TO entries applied to every request; lets tests reach loopback servers
  // under ordinary host names (the page reader refuses loopback addresses themselves).
  RouteProxy(Upstreams upstreams, Timeouts timeouts, std::vector<std::string> connect_to);

  // Blocking and thread-safe: every call builds its own HTTP client.
  ApiResponse api_get(std::string_view path) const;

 private:
  Upstreams upstreams_;
  Timeouts timeouts_;
  std::vector<std::string> connect_to_;
};

}  // namespace sorvane::proxy
