#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvane::encoding {

std::optional<std::string> resolve_label(std::string_view label);    // canonical encoding name (e.g. "Shift_JIS") or nullopt
std::string decode(std::string_view bytes, std::string_view label);  // Encoding Standard "decode" to UTF-8; BOM wins; unknown/empty label -> UTF-8

// UTF-8 decoding that keeps a leading byte-order mark; malformed sequences become U+FFFD.
std::string utf8_decode_without_bom(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

}  // namespace sorvane::encoding
