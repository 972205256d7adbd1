#include "folder_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "own_folder.h"
#include "replace_file.h"

namespace sorvane::folders {

using nlohmann::json;

FolderList load_folder_list(const std::filesystem::path& config_dir) {
  std::ifstream in(config_dir / kFolderListFile, std::ios::binary);
  if (!in) return {};
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const json document = json::parse(text, nullptr, false);
  FolderList folders;
  if (!document.is_object() || !document.contains("folders") || !document["folders"].is_array()) return folders;
  for (const auto& entry : document["folders"]) {
    if (entry.is_object() && entry.value("id", json()).is_string() && entry.value("path", json()).is_string()) {
      folders[entry["id"].get<std::string>()] = entry["path"].get<std::string>();
    }
  }
  return folders;
}

void save_folder_list(const std::filesystem::path& config_dir, const FolderList& folders) {
  json list = json::array();
  for (const auto& [id, path] : folders) list.push_back({{"id", id}, {"path", path.string()}});
  std::string text;
  try {
    text = json{{"folders", list}}.dump(2) + "\n";
  } catch (const json::exception&) {
    throw std::runtime_error("フォルダーの場所を記録できません（UTF-8ではない名前です）");
  }
  make_own_folder(config_dir);
  const int dir_fd = open(config_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) throw std::runtime_error(std::string("設定フォルダーを開けませんでした: ") + std::strerror(errno));
  const std::string failure = replace_file(dir_fd, kFolderListFile, text, kOwnFileMode);
  close(dir_fd);
  if (!failure.empty()) throw std::runtime_error(failure);
}

}  // namespace sorvane::folders
