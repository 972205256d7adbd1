#pragma once

#include <string_view>

namespace sorvane::facilities {

// Only web, mail and telephone addresses that start with a word character are handed to the
// desktop's default handler; anything else (file:, javascript:, a bare "mailto:") is refused.
bool may_shell_open(std::string_view path);

}  // namespace sorvane::facilities
