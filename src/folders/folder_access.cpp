#include "folder_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "replace_file.h"

namespace sorvane::folders {

namespace {

constexpr const char* kNotGranted = "このフォルダーへの書き込みは許可されていません";
constexpr const char* kWriteGone = "この書き込みは既に終わっています";

bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

std::string printable(std::string_view name) {
  std::string text;
  for (const char c : name) text += c == '\0' ? std::string("\\0") : std::string(1, c);
  return text;
}

}  // namespace

FolderAccess::FolderAccess(std::filesystem::path config_dir, mode_t new_file_mode)
    : config_dir_(std::move(config_dir)), new_file_mode_(new_file_mode), folders_(load_folder_list(config_dir_)) {}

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
  const std::string id = random_hex_id();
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

struct FolderAccess::OpenWrite {
  std::mutex mutex;
  std::filesystem::path target;
  std::unique_ptr<FileReplacement> file;  // null once committed or failed
};

FolderAccess::WriteStart FolderAccess::begin_write(std::string_view id, std::string_view name) {
  if (!is_plain_file_name(name)) return {{}, "使用できないファイル名です: " + printable(name)};
  const auto folder = folder_of(id);
  if (!folder) return {{}, kNotGranted};
  const int dir_fd = open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir_fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) return {{}, "フォルダーが見つかりません: " + folder->string()};
    return {{}, "フォルダーを開けませんでした: " + std::string(std::strerror(errno))};
  }
  // An hour untouched: no live write pauses that long, not even the flush of a large archive.
  remove_stale_temporaries(dir_fd, std::string(name), std::chrono::hours(1));
  std::string error;
  auto file = FileReplacement::reserve(dir_fd, std::string(name), new_file_mode_, error);
  close(dir_fd);
  if (!file) return {{}, error};

  auto write = std::make_shared<OpenWrite>();
  write->target = *folder / std::string(name);
  write->file = std::move(file);
  const std::string write_id = random_hex_id();
  std::lock_guard lock(mutex_);
  std::erase_if(writes_, [&](const auto& open) { return open.second->target == write->target; });
  writes_[write_id] = std::move(write);
  return {write_id, {}};
}

std::shared_ptr<FolderAccess::OpenWrite> FolderAccess::open_write(std::string_view write_id) const {
  std::lock_guard lock(mutex_);
  const auto found = writes_.find(write_id);
  return found == writes_.end() ? nullptr : found->second;
}

std::optional<std::filesystem::path> FolderAccess::temporary_path(std::string_view write_id) const {
  const auto write = open_write(write_id);
  if (!write) return std::nullopt;
  std::lock_guard lock(write->mutex);
  if (!write->file) return std::nullopt;
  return write->target.parent_path() / write->file->temporary_name();
}

std::string FolderAccess::commit(std::string_view write_id, std::uint64_t size) {
  const auto write = open_write(write_id);
  if (!write) return kWriteGone;
  std::string failure;
  {
    std::lock_guard lock(write->mutex);
    if (!write->file) return kWriteGone;
    failure = write->file->commit_written(size);
    write->file.reset();
  }
  abort(write_id);
  return failure;
}

void FolderAccess::abort(std::string_view write_id) {
  std::shared_ptr<OpenWrite> ended;
  {
    std::lock_guard lock(mutex_);
    const auto found = writes_.find(write_id);
    if (found == writes_.end()) return;
    ended = std::move(found->second);
    writes_.erase(found);
  }
  std::lock_guard lock(ended->mutex);
  ended->file.reset();  // an uncommitted replacement removes its temporary file
}

}  // namespace sorvane::folders
