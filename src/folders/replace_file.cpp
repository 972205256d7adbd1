#include "replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace sorvane::folders {

namespace {

std::string system_error(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Unguessable, so nothing else holds the name before the content goes there.
std::string new_temporary_name(const std::string& name) { return "." + name + "." + random_hex_id() + ".tmp"; }

bool is_temporary_of(std::string_view entry, const std::string& name) {
  const std::string prefix = "." + name + ".";
  if (!entry.starts_with(prefix) || !entry.ends_with(".tmp")) return false;
  const std::string_view id = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
  return !id.empty() && id.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::string random_hex_id() {
  std::random_device random;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    const auto word = random();
    for (int shift = 28; shift >= 0; shift -= 4) id += kDigits[(word >> shift) & 15];
  }
  return id;
}

std::unique_ptr<FileReplacement> FileReplacement::prepare(int dir_fd, const std::string& name, bool create,
                                                          mode_t new_file_mode, std::string& error) {
  const auto fail = [&error](std::string text) {
    error = std::move(text);
    return nullptr;
  };
  struct stat existing {};
  mode_t mode = new_file_mode;
  if (fstatat(dir_fd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(existing.st_mode)) return fail("シンボリックリンクには書き込みません: " + name);
    if (!S_ISREG(existing.st_mode)) return fail("ファイルではないものがあるため書き込めません: " + name);
    mode = existing.st_mode & 0777;
  } else if (errno != ENOENT) {
    return fail(system_error("ファイルを確かめられませんでした"));
  }
  const int own_dir = fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (own_dir < 0) return fail(system_error("フォルダーを開けませんでした"));
  std::string temporary = new_temporary_name(name);
  int fd = -1;
  if (create) {
    fd = openat(own_dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      error = system_error("一時ファイルを作れませんでした");
      ::close(own_dir);
      return nullptr;
    }
    fchmod(fd, mode);  // the process's umask may be narrower than the mode asked for
  }
  return std::unique_ptr<FileReplacement>(new FileReplacement(own_dir, fd, name, std::move(temporary), mode));
}

std::unique_ptr<FileReplacement> FileReplacement::start(int dir_fd, const std::string& name, mode_t new_file_mode,
                                                        std::string& error) {
  return prepare(dir_fd, name, true, new_file_mode, error);
}

std::unique_ptr<FileReplacement> FileReplacement::reserve(int dir_fd, const std::string& name, mode_t new_file_mode,
                                                          std::string& error) {
  return prepare(dir_fd, name, false, new_file_mode, error);
}

FileReplacement::FileReplacement(int dir_fd, int fd, std::string name, std::string temporary, mode_t mode)
    : dir_fd_(dir_fd), fd_(fd), name_(std::move(name)), temporary_(std::move(temporary)), mode_(mode) {}

FileReplacement::~FileReplacement() {
  discard();
  ::close(dir_fd_);
}

void FileReplacement::discard() {
  if (!open_) return;
  open_ = false;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  unlinkat(dir_fd_, temporary_.c_str(), 0);
}

std::string FileReplacement::append(std::string_view bytes) {
  if (failed_ || !open_ || fd_ < 0) return "書き込みは既に終わっています";
  if (write_all(fd_, bytes)) return {};
  failed_ = true;
  std::string failure = system_error("ファイルを書き込めませんでした");
  discard();
  return failure;
}

std::string FileReplacement::commit() {
  if (failed_ || !open_ || fd_ < 0) return "書き込みは既に終わっています";
  std::string failure;
  if (fsync(fd_) != 0) failure = system_error("ファイルを書き込めませんでした");
  if (::close(fd_) != 0 && failure.empty()) failure = system_error("ファイルを書き込めませんでした");
  fd_ = -1;
  open_ = false;
  // renameat replaces whatever entry holds the name, a link planted meanwhile included, without following it.
  if (failure.empty() && renameat(dir_fd_, temporary_.c_str(), dir_fd_, name_.c_str()) != 0) {
    failure = system_error("ファイルを置き換えられませんでした");
  }
  if (!failure.empty()) {
    failed_ = true;
    unlinkat(dir_fd_, temporary_.c_str(), 0);
    return failure;
  }
  fsync(dir_fd_);  // the rename is durable once the directory is
  return {};
}

std::string FileReplacement::commit_written(std::uint64_t expected_size) {
  if (failed_ || !open_ || fd_ >= 0) return "書き込みは既に終わっています";
  const auto fail = [this](std::string text) {
    failed_ = true;
    discard();
    return text;
  };
  fd_ = openat(dir_fd_, temporary_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat written {};
  if (fd_ < 0 || fstat(fd_, &written) != 0 || !S_ISREG(written.st_mode)) {
    return fail("一時ファイルがなくなったか別のものに置き換えられたため書き込みをやめました");
  }
  if (static_cast<std::uint64_t>(written.st_size) != expected_size) {
    return fail("ファイルが途中までしか書き込まれませんでした（" + std::to_string(written.st_size) + " / " +
                std::to_string(expected_size) + " バイト）");
  }
  fchmod(fd_, mode_);  // the writer chose its own permissions; the old file's stay
  return commit();
}

void remove_stale_temporaries(int dir_fd, const std::string& name, std::chrono::seconds age) {
  const int listing = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return;
  }
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  while (const dirent* entry = readdir(dir)) {
    if (!is_temporary_of(entry->d_name, name)) continue;
    struct stat info {};
    if (fstatat(listing, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    if (now - info.st_mtime >= age.count()) unlinkat(listing, entry->d_name, 0);
  }
  closedir(dir);
}

std::string replace_file(int dir_fd, const std::string& name, std::string_view bytes, mode_t new_file_mode) {
  std::string error;
  const auto replacement = FileReplacement::start(dir_fd, name, new_file_mode, error);
  if (!replacement) return error;
  error = replacement->append(bytes);
  return error.empty() ? replacement->commit() : error;
}

}  // namespace sorvane::folders
