#include "database_url.h"

#include <string>

#include "sqlite_connection.h"

namespace sorvane::sql {

std::filesystem::path database_file(const std::filesystem::path& config_dir, std::string_view url) {
  constexpr std::string_view kScheme = "sqlite:";
  if (!url.starts_with(kScheme)) throw SqlError("database URL must begin with \"sqlite:\": " + std::string(url));
  const std::string_view name = url.substr(kScheme.size());
  if (name.empty() || name.find('\0') != std::string_view::npos) {
    throw SqlError("database URL names no file: " + std::string(url));
  }
  const std::filesystem::path relative(name);
  if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) {
    throw SqlError("database file must lie in the configuration directory: " + std::string(url));
  }
  for (const auto& part : relative) {
    if (part == "..") throw SqlError("database file must lie in the configuration directory: " + std::string(url));
  }
  if (!relative.has_filename()) throw SqlError("database URL names no file: " + std::string(url));
  return config_dir / relative;
}

}  // namespace sorvane::sql
