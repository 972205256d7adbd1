#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace sorvane::folders {

using FolderList = std::map<std::string, std::filesystem::path, std::less<>>;  // id → folder

inline constexpr const char* kFolderListFile = "backup-folders.json";

// The saved list; empty when there is none or it cannot be read.
FolderList load_folder_list(const std::filesystem::path& config_dir);

// Replaces the saved list as a whole, creating config_dir when missing. Throws std::runtime_error.
void save_folder_list(const std::filesystem::path& config_dir, const FolderList& folders);

}  // namespace sorvane::folders
