#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace sorvane::sql {

// A forward schema script; it is recorded by checksum, so a script must never change once shipped.
struct Migration {
  std::int64_t version;
  std::string description;
  std::string sql;
};

inline constexpr const char* kDatabaseUrl = "sqlite:sorvane.db";

// The application's schema: version 1 "initial bibliography schema".
std::vector<Migration> application_migrations();

class OpenDatabases;

// The page's SQL commands over SQLite. Every open database has a worker thread of its own that runs
// its statements in order, so handle() never waits for SQLite.
class SqlBridge {
 public:
  // On failure `result` is a JSON string with the message. May run on any thread, also before
  // handle() returns.
  using Reply = std::function<void(bool ok, nlohmann::json result)>;

  SqlBridge(std::filesystem::path config_dir, std::map<std::string, std::vector<Migration>> migrations_by_url);
  ~SqlBridge();  // closes every connection, joins workers
  SqlBridge(const SqlBridge&) = delete;
  SqlBridge& operator=(const SqlBridge&) = delete;

  // command: "load" | "execute" | "select" | "close"; args: the JSON record the page sent.
  // `reply` is called exactly once per call.
  void handle(std::string_view command, const nlohmann::json& args, Reply reply);

 private:
  void load(const nlohmann::json& args, Reply&& reply);
  void run_statement(bool select, const nlohmann::json& args, Reply&& reply);
  void close(const nlohmann::json& args, Reply&& reply);

  std::filesystem::path config_dir_;
  std::map<std::string, std::vector<Migration>> migrations_by_url_;
  std::unique_ptr<OpenDatabases> open_;
};

}  // namespace sorvane::sql
