/*
 * Judges whether a destination is this machine or its link, once from the host text of a URL and
 * once from the socket address about to be connected to. Both ways lead to the same IPv4 and IPv6
 * range checks. A bracketed or number-ending host that does not parse, and an address of another
 * family, count as local, so doubt leads to refusal.
 */
#include "pagereader/local_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <optional>

#include "url/ip_address.h"

namespace sorvane::pagereader {
namespace {

bool is_local_ipv4(std::uint32_t address) {
  const std::uint32_t first = address >> 24;
  const bool this_network = first == 0;  // 0.0.0.0/8: 0.0.0.0 itself connects to this machine
  const bool loopback = first == 127;
  const bool link_local = (address >> 16) == 0xA9FE;  // 169.254.0.0/16
  return this_network || loopback || link_local;
}

bool is_local_ipv6(const url::Ipv6Address& pieces) {
  bool leading_zero = true;  // the first five pieces
  for (int i = 0; i < 5; ++i) leading_zero = leading_zero && pieces[i] == 0;
  if (leading_zero && pieces[5] == 0 && pieces[6] == 0 && (pieces[7] == 0 || pieces[7] == 1)) return true;  // :: and ::1
  if (leading_zero && pieces[5] == 0xFFFF) return is_local_ipv4((std::uint32_t{pieces[6]} << 16) | pieces[7]);
  // The mask keeps the top ten bits, so first pieces from 0xFE80 to 0xFEBF match.
  return (pieces[0] & 0xFFC0) == 0xFE80;  // fe80::/10
}

bool is_local_name(std::string_view name) {
  if (name.ends_with('.')) name.remove_suffix(1);  // "localhost." is the same name
  return name == "localhost" || name.ends_with(".localhost") || name.ends_with(".local");
}

bool is_local_address(const sockaddr& address) {
  if (address.sa_family == AF_INET) {
    return is_local_ipv4(ntohl(reinterpret_cast<const sockaddr_in&>(address).sin_addr.s_addr));
  }
  if (address.sa_family == AF_INET6) {
    const auto& bytes = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr.s6_addr;
    url::Ipv6Address pieces{};
    // The bytes are in network order, high byte first: 0xFE and 0x80 make 0xFE80.
    for (int i = 0; i < 8; ++i) pieces[i] = static_cast<std::uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    return is_local_ipv6(pieces);
  }
  return true;  // a family the reader never means to use
}

}  // namespace

bool is_local_host(std::string_view host) {
  if (host.starts_with('[') && host.ends_with(']')) {
    std::optional<url::Ipv6Address> address = url::parse_ipv6(host.substr(1, host.size() - 2));
    return !address || is_local_ipv6(*address);
  }
  if (url::ends_in_a_number(host)) {
    std::optional<std::uint32_t> address = url::parse_ipv4(host);
    return !address || is_local_ipv4(*address);
  }
  return is_local_name(host);
}

bool may_connect(const sockaddr& address, const LoopbackAllowance& allowance) {
  if (!is_local_address(address)) return true;
  // The allowance covers IPv4 alone, so ::1 stays refused even on an allowed port.
  if (address.sa_family != AF_INET) return false;
  const auto& ipv4 = reinterpret_cast<const sockaddr_in&>(address);
  return ntohl(ipv4.sin_addr.s_addr) == INADDR_LOOPBACK && allowance.ports.contains(ntohs(ipv4.sin_port));
}

}  // namespace sorvane::pagereader
