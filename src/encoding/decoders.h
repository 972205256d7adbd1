#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sorvane::encoding {

// Each decoder appends the UTF-8 form of `bytes` (no byte-order mark handling) to `out`.
void decode_utf8(std::string_view bytes, std::string& out);
void decode_utf16(std::string_view bytes, bool big_endian, std::string& out);
void decode_single_byte(std::string_view bytes, std::span<const std::uint16_t> upper_half, std::string& out);
void decode_x_user_defined(std::string_view bytes, std::string& out);
void decode_shift_jis(std::string_view bytes, std::string& out);
void decode_euc_jp(std::string_view bytes, std::string& out);
void decode_iso_2022_jp(std::string_view bytes, std::string& out);
// Encodings left to ICU's converters; `converter` is an ICU converter name.
void decode_with_icu(std::string_view bytes, const char* converter, std::string& out);

}  // namespace sorvane::encoding
