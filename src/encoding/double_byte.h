#pragma once

#include <string>

#include "utf8_output.h"

namespace sorvane::encoding {

// Ends a lead/trail pair of a double-byte decoder: appends `cp`, or U+FFFD when the pair has
// no code point (cp == 0). Returns false when the trail byte is ASCII and must be read again
// on its own.
inline bool append_pair_result(std::string& out, char32_t cp, unsigned char trail) {
  if (cp != 0) {
    append_utf8(out, cp);
    return true;
  }
  append_utf8(out, kReplacement);
  return trail >= 0x80;
}

}  // namespace sorvane::encoding
