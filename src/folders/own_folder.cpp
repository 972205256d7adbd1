#include "own_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace sorvane::folders {

void make_own_folder(const std::filesystem::path& folder) {
  std::filesystem::path made;
  for (const auto& part : folder) {
    made /= part;
    if (mkdir(made.c_str(), kOwnFolderMode) == 0 || errno == EEXIST) continue;
    throw std::runtime_error("フォルダーを作れませんでした: " + made.string() + ": " + std::strerror(errno));
  }
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) throw std::runtime_error("フォルダーではありません: " + folder.string());
  // A folder of another owner cannot be narrowed; it is left as it is.
  chmod(folder.c_str(), kOwnFolderMode);
}

}  // namespace sorvane::folders
