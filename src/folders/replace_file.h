#pragma once

#include <string>
#include <string_view>

namespace sorvane::folders {

// Replaces the file `name` in the open directory `dir_fd` as a whole: a temporary file beside it is
// written, flushed and renamed over it, then the directory is flushed. The name must already be
// checked to be a plain file name. A symbolic link at `name` is refused, never followed. Returns an
// error text, empty on success; on failure the old file is untouched and no temporary file is left.
std::string replace_file(int dir_fd, const std::string& name, std::string_view bytes);

}  // namespace sorvane::folders
