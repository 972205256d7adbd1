#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace sorvane::shell {

// Hands an address to the desktop's default handler, or, for tests, appends it to a log.
// Returns an error text, empty on success.
std::string open_externally(const std::string& address, const std::optional<std::filesystem::path>& open_log);

}  // namespace sorvane::shell
