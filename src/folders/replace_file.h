#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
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
  // plain file name. A new file gets `new_file_mode` whatever the process's umask; a replaced one
  // keeps its permissions. Sets `error` (and returns null) when the temporary file cannot be made.
  static std::unique_ptr<FileReplacement> start(int dir_fd, const std::string& name, mode_t new_file_mode,
                                                std::string& error);

  // The same, but the temporary file is only named, not made: a writer of another process makes
  // and fills it by that name (temporary_name()), and commit_written() puts it in place.
  static std::unique_ptr<FileReplacement> reserve(int dir_fd, const std::string& name, mode_t new_file_mode,
                                                  std::string& error);

  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Returns an error text, empty on success; after an error the replacement can only be dropped.
  std::string append(std::string_view bytes);
  std::string commit();

  const std::string& temporary_name() const { return temporary_; }

  // commit() of a reserved replacement: refused unless the name holds a plain file (never a link)
  // of `expected_size` bytes, so a writer that stopped short never replaces the old content.
  std::string commit_written(std::uint64_t expected_size);

 private:
  static std::unique_ptr<FileReplacement> prepare(int dir_fd, const std::string& name, bool create, mode_t new_file_mode,
                                                  std::string& error);
  FileReplacement(int dir_fd, int fd, std::string name, std::string temporary, mode_t mode);
  void discard();

  int dir_fd_;
  int fd_;
  std::string name_;
  std::string temporary_;
  mode_t mode_;
  bool open_ = true;  // until committed or discarded
  bool failed_ = false;
};

// 128 random bits as 32 hexadecimal digits: names and ids nobody can guess.
std::string random_hex_id();

// Removes the temporary files of `name` that a writer which died (a crash, a killed program) left
// in the directory, once nothing touched them for `age`: a write still going on in another
// running program keeps its file. Only plain files named as this class names them are removed.
void remove_stale_temporaries(int dir_fd, const std::string& name, std::chrono::seconds age);

// The whole content in one step, for small files. Returns an error text, empty on success.
std::string replace_file(int dir_fd, const std::string& name, std::string_view bytes, mode_t new_file_mode);

}  // namespace sorvane::folders
