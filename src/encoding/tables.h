#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace sorvane::encoding {

struct LabelEntry {
  std::string_view label;
  std::string_view name;
};

// Built from the Encoding Standard's data at build time; labels are sorted.
extern const std::span<const LabelEntry> kLabels;

// Index tables by pointer; 0 marks a pointer with no code point.
extern const std::span<const std::uint16_t> k_jis0208;
extern const std::span<const std::uint16_t> k_jis0212;
// Upper halves (bytes 0x80-0xFF) of single-byte encodings.
extern const std::span<const std::uint16_t> k_windows_1252;
extern const std::span<const std::uint16_t> k_iso_8859_16;

}  // namespace sorvane::encoding
