#pragma once

#include <sys/types.h>

#include <filesystem>

namespace sorvane::folders {

// The program's own folders and files (its configuration, the database, the web view's profile)
// are for its user alone.
inline constexpr mode_t kOwnFolderMode = 0700;
inline constexpr mode_t kOwnFileMode = 0600;

// Makes `folder` and any missing parent 0700, as the desktop's base-directory rules ask, and
// narrows an existing `folder` (made by an earlier version under the user's umask) to 0700.
// Throws std::runtime_error when it cannot be made.
void make_own_folder(const std::filesystem::path& folder);

}  // namespace sorvane::folders
