#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "folder_list.h"

namespace sorvane::folders {

// The folders the user chose in the folder chooser, the only places the page may write into, and
// only files directly inside them. Safe to call from several threads.
class FolderAccess {
 public:
  // Keeps the list of chosen folders in config_dir (a small JSON file, replaced atomically).
  explicit FolderAccess(std::filesystem::path config_dir);

  // After the user chose `chosen` in the chooser: an opaque id for it, random and the same each time
  // that folder is chosen again. Throws std::runtime_error when it is no folder or the list cannot be saved.
  std::string grant(const std::filesystem::path& chosen);

  std::optional<std::string> folder_name(std::string_view id) const;

  // "granted" or "denied" (unknown id, folder gone, no longer a directory).
  std::string query_permission(std::string_view id) const;

  // Replaces <folder>/<name> as a whole (temporary file in the same folder, write, fsync, rename over
  // it), so a failed write leaves the old content. Refuses names that are empty, ".", or hold "/",
  // "\", ".." or NUL, and a name that is a symbolic link. Returns an error text, empty on success.
  std::string write_file(std::string_view id, std::string_view name, std::string_view bytes);

 private:
  std::optional<std::filesystem::path> folder_of(std::string_view id) const;

  std::filesystem::path config_dir_;
  mutable std::mutex mutex_;
  mutable FolderList folders_;  // what is known of the saved list: id → the folder's real path
};

}  // namespace sorvane::folders
