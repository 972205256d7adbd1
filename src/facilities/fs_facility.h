#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sorvane::facilities {

// Read-only file access (plus creating folders) limited to the application's own folders.
// Every command takes {path}; a path outside those folders, after resolving "..", symbolic
// links and relative forms, is refused.
class FsFacility {
 public:
  explicit FsFacility(std::vector<std::filesystem::path> app_folders);

  // Throws std::runtime_error with the reason on refusal or failure.
  nlohmann::json run(std::string_view command, const nlohmann::json& args);

 private:
  std::filesystem::path scoped_path(const nlohmann::json& args) const;

  std::vector<std::filesystem::path> app_folders_;
  std::mutex mutex_;
  std::map<std::int64_t, std::shared_ptr<std::ifstream>> line_readers_;
  std::int64_t next_reader_ = 1;
};

}  // namespace sorvane::facilities
