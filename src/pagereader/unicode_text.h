#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorvane::pagereader {

// Without leading and trailing characters that have the Unicode White_Space property.
std::string_view trim_white_space(std::string_view utf8);

// Lower-cased by full Unicode case mapping, independent of locale.
std::string lower_case(std::string_view utf8);

// The first `count` Unicode scalar values, or the whole text when it is shorter.
std::string_view first_scalar_values(std::string_view utf8, std::size_t count);

}  // namespace sorvane::pagereader
