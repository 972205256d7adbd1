#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace sorvane::sql {

using Sha384Digest = std::array<std::uint8_t, 48>;

Sha384Digest sha384(std::string_view bytes);  // through OpenSSL's libcrypto

}  // namespace sorvane::sql
