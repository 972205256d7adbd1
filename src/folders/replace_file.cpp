#include "replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace sorvane::folders {

namespace {

std::string system_error(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

std::string temporary_name(const std::string& name) {
  std::random_device random;
  return "." + name + "." + std::to_string(random()) + ".tmp";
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

std::string replace_file(int dir_fd, const std::string& name, std::string_view bytes) {
  struct stat existing {};
  mode_t mode = 0644;
  if (fstatat(dir_fd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(existing.st_mode)) return "シンボリックリンクには書き込みません: " + name;
    if (!S_ISREG(existing.st_mode)) return "ファイルではないものがあるため書き込めません: " + name;
    mode = existing.st_mode & 0777;
  } else if (errno != ENOENT) {
    return system_error("ファイルを確かめられませんでした");
  }

  const std::string temporary = temporary_name(name);
  const int fd = openat(dir_fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return system_error("一時ファイルを作れませんでした");
  std::string failure;
  if (!write_all(fd, bytes)) {
    failure = system_error("ファイルを書き込めませんでした");
  } else if (fsync(fd) != 0) {
    failure = system_error("ファイルを書き込めませんでした");
  }
  if (::close(fd) != 0 && failure.empty()) failure = system_error("ファイルを書き込めませんでした");
  // renameat replaces whatever entry holds the name, a link planted meanwhile included, without following it.
  if (failure.empty() && renameat(dir_fd, temporary.c_str(), dir_fd, name.c_str()) != 0) {
    failure = system_error("ファイルを置き換えられませんでした");
  }
  if (!failure.empty()) {
    unlinkat(dir_fd, temporary.c_str(), 0);
    return failure;
  }
  fsync(dir_fd);  // the rename is durable once the directory is
  return {};
}

}  // namespace sorvane::folders
