#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvane::url {

// Host parser: returns the serialised host (domain, dotted IPv4, bracketed IPv6, or an opaque
// host for non-special schemes); nullopt = failure.
std::optional<std::string> parse_host(std::string_view input, bool is_opaque);

// "domain to ASCII" with beStrict false (UTS #46 non-transitional processing).
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace sorvane::url
