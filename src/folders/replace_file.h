#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace sorvane::folders {

// Replaces the file `name` in a directory as a whole, written piece by piece: a temporary file
// beside it takes the pieces, and commit() flushes it, renames it over `name` and flushes the
// directory. Until then, and whenever anything fails or the replacement is dropped uncommitted, the
// old file stays as it was and the temporary file is removed. A symbolic link at `name` is
// refused, never followed. Not safe for use from several threads at once.
class FileReplacement {
 public:
  // `dir_fd` is duplicated, so the caller keeps its own. The name must already be checked to be a
  // plain file name. Sets `error` (and returns null) when the temporary file cannot be made.
  static std::unique_ptr<FileReplacement> start(int dir_fd, const std::string& name, std::string& error);

  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Returns an error text, empty on success; after an error the replacement can only be dropped.
  std::string append(std::string_view bytes);
  std::string commit();

 private:
  FileReplacement(int dir_fd, int fd, std::string name, std::string temporary);
  void discard();

  int dir_fd_;
  int fd_;
  std::string name_;
  std::string temporary_;
  bool failed_ = false;
};

// The whole content in one step, for small files. Returns an error text, empty on success.
std::string replace_file(int dir_fd, const std::string& name, std::string_view bytes);

}  // namespace sorvane::folders
