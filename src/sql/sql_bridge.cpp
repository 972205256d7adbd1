#include "sql_bridge.h"

#include <exception>
#include <optional>

#include "database_url.h"
#include "migrator.h"
#include "open_databases.h"
#include "own_folder.h"
#include "query_runner.h"

namespace sorvane::sql {

namespace {

using nlohmann::json;

const std::string& required_text(const json& args, const char* key) {
  if (!args.is_object() || !args.contains(key)) throw SqlError(std::string("the argument \"") + key + "\" is missing");
  const json& value = args.at(key);
  if (!value.is_string()) throw SqlError(std::string("the argument \"") + key + "\" must be a text");
  return value.get_ref<const std::string&>();
}

std::optional<std::string> optional_text(const json& args, const char* key) {
  if (!args.is_object() || !args.contains(key) || args.at(key).is_null()) return std::nullopt;
  return required_text(args, key);
}

json values_of(const json& args) {
  if (!args.contains("values") || args.at("values").is_null()) return json::array();
  if (!args.at("values").is_array()) throw SqlError("the argument \"values\" must be a list");
  return args.at("values");
}

}  // namespace

SqlBridge::SqlBridge(std::filesystem::path config_dir, std::map<std::string, std::vector<Migration>> migrations_by_url)
    : config_dir_(std::move(config_dir)),
      migrations_by_url_(std::move(migrations_by_url)),
      open_(std::make_unique<OpenDatabases>()) {}

SqlBridge::~SqlBridge() = default;

void SqlBridge::handle(std::string_view command, const json& args, Reply reply) {
  try {
    if (command == "load") {
      load(args, std::move(reply));
    } else if (command == "execute" || command == "select") {
      run_statement(command == "select", args, std::move(reply));
    } else if (command == "close") {
      close(args, std::move(reply));
    } else {
      throw SqlError("unknown SQL command: " + std::string(command));
    }
  } catch (const std::exception& error) {
    // Only argument checks throw, and they come before the reply is handed on.
    reply(false, error.what());
  }
}

void SqlBridge::load(const json& args, Reply&& reply) {
  const std::string url = required_text(args, "db");
  const std::filesystem::path file = database_file(config_dir_, url);
  std::vector<Migration> migrations;
  if (const auto found = migrations_by_url_.find(url); found != migrations_by_url_.end()) migrations = found->second;
  open_->load(
      url,
      [file, migrations = std::move(migrations)] {
        try {
          folders::make_own_folder(file.parent_path());
        } catch (const std::runtime_error& error) {
          throw SqlError(error.what());
        }
        auto connection = std::make_unique<SqliteConnection>(file);
        if (!migrations.empty()) apply_migrations(*connection, migrations);
        return connection;
      },
      std::move(reply));
}

void SqlBridge::run_statement(bool select, const json& args, Reply&& reply) {
  const std::string url = required_text(args, "db");
  std::string query = required_text(args, "query");
  json values = values_of(args);
  open_->run(
      url,
      [select, query = std::move(query), values = std::move(values)](SqliteConnection& db) {
        return select ? select_rows(db, query, values) : execute_query(db, query, values);
      },
      std::move(reply));
}

void SqlBridge::close(const json& args, Reply&& reply) { open_->close(optional_text(args, "db"), std::move(reply)); }

}  // namespace sorvane::sql
