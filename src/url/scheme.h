#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sorvane::url {

bool is_special_scheme(std::string_view scheme);
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace sorvane::url
