#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvane::encoding {

std::optional<std::string> resolve_label(std::string_view label);    // canonical encoding name (e.g. "Shift_JIS") or nullopt
std::string decode(std::string_view bytes, std::string_view label);  // Encoding Standard "decode" to UTF-8; BOM wins; unknown/empty label -> UTF-8

}  // namespace sorvane::encoding
