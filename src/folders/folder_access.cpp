#include "folder_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>

#include "replace_file.h"

namespace sorvane::folders {

namespace {

constexpr const char* kNotGranted = "このフォルダーへの書き込みは許可されていません";

bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

std::string printable(std::string_view name) {
  std::string text;
  for (const char c : name) text += c == '\0' ? std::string("\\0") : std::string(1, c);
  return text;
}

std::string random_id() {
  std::random_device random;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    const auto word = random();
    for (int shift = 28; shift >= 0; shift -= 4) id += kDigits[(word >> shift) & 15];
  }
  return id;
}

}  // namespace

FolderAccess::FolderAccess(std::filesystem::path config_dir)
    : config_dir_(std::move(config_dir)), folders_(load_folder_list(config_dir_)) {}

std::string FolderAccess::grant(const std::filesystem::path& chosen) {
  std::error_code error;
  const auto real = std::filesystem::canonical(chosen, error);
  if (error || !std::filesystem::is_directory(real, error)) {
    throw std::runtime_error("フォルダーが見つかりません: " + chosen.string());
  }
  std::lock_guard lock(mutex_);
  // Another running program may have added folders to the same list since it was read.
  FolderList updated = load_folder_list(config_dir_);
  updated.insert(folders_.begin(), folders_.end());
  for (const auto& [id, path] : updated) {
    if (path == real) {
      folders_ = std::move(updated);
      return id;
    }
  }
  const std::string id = random_id();
  updated[id] = real;
  save_folder_list(config_dir_, updated);
  folders_ = std::move(updated);
  return id;
}

std::optional<std::filesystem::path> FolderAccess::folder_of(std::string_view id) const {
  std::lock_guard lock(mutex_);
  auto found = folders_.find(id);
  if (found == folders_.end()) {
    // The page's stored handle may come from another running program that shares the profile.
    folders_.merge(load_folder_list(config_dir_));
    found = folders_.find(id);
    if (found == folders_.end()) return std::nullopt;
  }
  return found->second;
}

std::optional<std::string> FolderAccess::folder_name(std::string_view id) const {
  const auto folder = folder_of(id);
  if (!folder) return std::nullopt;
  return folder->has_filename() ? folder->filename().string() : folder->string();
}

std::string FolderAccess::query_permission(std::string_view id) const {
  const auto folder = folder_of(id);
  struct stat info {};
  if (!folder || lstat(folder->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "denied";
  return "granted";
}

std::string FolderAccess::write_file(std::string_view id, std::string_view name, std::string_view bytes) {
  if (!is_plain_file_name(name)) return "使用できないファイル名です: " + printable(name);
  const auto folder = folder_of(id);
  if (!folder) return kNotGranted;
  const int dir_fd = open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir_fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) return "フォルダーが見つかりません: " + folder->string();
    return "フォルダーを開けませんでした: " + std::string(std::strerror(errno));
  }
  std::string failure = replace_file(dir_fd, std::string(name), bytes);
  close(dir_fd);
  return failure;
}

}  // namespace sorvane::folders
