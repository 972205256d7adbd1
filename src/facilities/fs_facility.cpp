#include "fs_facility.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sorvane::facilities {

namespace fs = std::filesystem;

namespace {

bool is_within(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace

FsFacility::FsFacility(std::vector<fs::path> app_folders) {
  for (const fs::path& folder : app_folders) app_folders_.push_back(fs::weakly_canonical(folder));
}

fs::path FsFacility::scoped_path(const nlohmann::json& args) const {
  if (!args.is_object() || !args.contains("path") || !args["path"].is_string()) {
    throw std::runtime_error("a text `path` is required");
  }
  const fs::path requested = args["path"].get<std::string>();
  if (!requested.is_absolute()) throw std::runtime_error("path must be absolute");
  const fs::path resolved = fs::weakly_canonical(requested);
  for (const fs::path& folder : app_folders_) {
    if (is_within(resolved, folder)) return resolved;
  }
  throw std::runtime_error("path not allowed: " + requested.string());
}

nlohmann::json FsFacility::run(std::string_view command, const nlohmann::json& args) {
  if (command == "read_text_file_lines_next") {
    if (!args.is_object() || !args.contains("rid") || !args["rid"].is_number_integer()) {
      throw std::runtime_error("an integer `rid` is required");
    }
    std::lock_guard lock(mutex_);
    const auto reader = line_readers_.find(args["rid"].get<std::int64_t>());
    if (reader == line_readers_.end()) throw std::runtime_error("unknown line reader");
    std::string line;
    if (std::getline(*reader->second, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return nlohmann::json::array({line, false});
    }
    line_readers_.erase(reader);
    return nlohmann::json::array({nullptr, true});
  }

  const fs::path path = scoped_path(args);
  if (command == "exists") return fs::exists(path);
  if (command == "mkdir") {
    const bool recursive = args.value("recursive", false);
    std::error_code error;
    if (recursive ? !fs::create_directories(path, error) && error : !fs::create_directory(path, error)) {
      throw std::runtime_error("cannot create " + path.string() + (error ? ": " + error.message() : ""));
    }
    return nullptr;
  }
  if (command == "read_dir") {
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& item : fs::directory_iterator(path)) {
      entries.push_back({{"name", item.path().filename().string()},
                         {"isDirectory", item.is_directory()},
                         {"isFile", item.is_regular_file()},
                         {"isSymlink", item.is_symlink()}});
    }
    return entries;
  }
  if (command == "read_file") {
    const std::string bytes = read_all(path);
    return nlohmann::json(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }
  if (command == "read_text_file") return read_all(path);
  if (command == "read_text_file_lines") {
    auto stream = std::make_shared<std::ifstream>(path, std::ios::binary);
    if (!*stream) throw std::runtime_error("cannot read " + path.string());
    std::lock_guard lock(mutex_);
    const std::int64_t rid = next_reader_++;
    line_readers_.emplace(rid, std::move(stream));
    return rid;
  }
  throw std::runtime_error("unknown file system command " + std::string(command));
}

}  // namespace sorvane::facilities
