#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::url {

// True when the last dot-separated label is numeric, so the host must be read as IPv4.
bool ends_in_a_number(std::string_view host);

// Parses the dotted and numeric IPv4 forms (0x7f.1, 2130706433, 127.1); nullopt = failure.
std::optional<std::uint32_t> parse_ipv4(std::string_view host);
std::string serialize_ipv4(std::uint32_t address);

using Ipv6Address = std::array<std::uint16_t, 8>;
std::optional<Ipv6Address> parse_ipv6(std::string_view input);  // input without the brackets
std::string serialize_ipv6(const Ipv6Address& address);         // without the brackets

}  // namespace sorvane::url
