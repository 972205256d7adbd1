#pragma once

#include <cstdint>
#include <string>

namespace sorvane::proxy {

inline constexpr const char* kPlainText = "text/plain; charset=utf-8";

// The answer of every api_get route.
struct ApiResponse {
  std::uint16_t status = 0;
  std::string content_type;
  std::string body;

  // {"status":..,"contentType":..,"body":..}, compact, non-ASCII characters as they are.
  std::string to_json() const;
};

ApiResponse plain_text(std::uint16_t status, std::string body);

}  // namespace sorvane::proxy
