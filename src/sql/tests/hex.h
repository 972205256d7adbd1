#pragma once

#include <string>

#include "sha384.h"

namespace sorvane::sql::testing {

inline std::string hex(const Sha384Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const auto byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

}  // namespace sorvane::sql::testing
