#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <set>
#include <string_view>

namespace sorvane::pagereader {

// Loopback ports the reader may still connect to on 127.0.0.1. Only tests and the test host
// give one: their servers stand in for web sites reached through connect-to routes.
struct LoopbackAllowance {
  std::set<std::uint16_t> ports;
};

// This machine and its link: loopback, unspecified and link-local addresses, IPv4-mapped ones
// included, and the names "localhost", "*.localhost" and "*.local". Private ranges are not
// local: university intranets serve repositories there.
// `host` is a URL parser's serialised host (lower case, IPv6 in brackets).
bool is_local_host(std::string_view host);

// Whether the reader may open a connection to the address: not to a local one, unless allowed.
bool may_connect(const sockaddr& address, const LoopbackAllowance& allowance);

}  // namespace sorvane::pagereader
