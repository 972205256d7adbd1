#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvane::http {

// The value of the first "charset" parameter of a Content-Type value, unquoted.
std::optional<std::string> charset_parameter(std::string_view content_type);

// The body decoded to UTF-8 by the Encoding Standard's decode, labelled by the charset parameter.
std::string decode_body(std::string_view body, const std::optional<std::string>& content_type);

}  // namespace sorvane::http
