#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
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
  // Keeps the list of chosen folders in config_dir (a small JSON file, replaced atomically). A file
  // new in a chosen folder gets `new_file_mode`: the user's, not the program's own narrower one.
  FolderAccess(std::filesystem::path config_dir, mode_t new_file_mode);

  // After the user chose `chosen` in the chooser: an opaque id for it, random and the same each time
  // that folder is chosen again. Throws std::runtime_error when it is no folder or the list cannot be saved.
  std::string grant(const std::filesystem::path& chosen);

  std::optional<std::string> folder_name(std::string_view id) const;

  // "granted" or "denied" (unknown id, folder gone, no longer a directory).
  std::string query_permission(std::string_view id) const;

  struct WriteStart {
    std::string write_id;  // names the write in append, commit and abort
    std::string error;     // empty on success
  };

  // Starts replacing <folder>/<name> as a whole: a temporary file in the same folder, filled by a
  // writer through temporary_path() and put in place by commit() (fsync, rename over the old file),
  // so a failed, aborted or interrupted write leaves the old content. Refuses names that are
  // empty, ".", or hold "/", "\", ".." or NUL, and a name that is a symbolic link. A new write of
  // the same file ends one still open (left behind by a page that went away).
  WriteStart begin_write(std::string_view id, std::string_view name);

  // Where the content of an open write goes; nothing for a write id that is unknown or over.
  std::optional<std::filesystem::path> temporary_path(std::string_view write_id) const;

  // Puts the temporary file in place once it holds exactly `size` bytes. Returns an error text,
  // empty on success; either way the write is over.
  std::string commit(std::string_view write_id, std::uint64_t size);

  void abort(std::string_view write_id);

 private:
  struct OpenWrite;

  std::optional<std::filesystem::path> folder_of(std::string_view id) const;
  std::shared_ptr<OpenWrite> open_write(std::string_view write_id) const;

  std::filesystem::path config_dir_;
  mode_t new_file_mode_;
  mutable std::mutex mutex_;
  mutable FolderList folders_;  // what is known of the saved list: id → the folder's real path
  std::map<std::string, std::shared_ptr<OpenWrite>, std::less<>> writes_;  // guarded by mutex_
};

}  // namespace sorvane::folders
