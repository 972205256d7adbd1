#pragma once

#include <filesystem>
#include <string_view>

namespace sorvane::sql {

// "sqlite:<name>" → <config_dir>/<name>. The page names the database, so the name must stay
// inside the configuration directory: no absolute path, no "..", no empty name. Throws SqlError.
std::filesystem::path database_file(const std::filesystem::path& config_dir, std::string_view url);

}  // namespace sorvane::sql
