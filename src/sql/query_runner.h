#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "sqlite_connection.h"

namespace sorvane::sql {

// `values` are the page's positional values for $1, $2, … (or ?, ?NNN); they are always bound,
// never put into the SQL text. Failures throw SqlError.

// {"rowsAffected": n, "lastInsertId": n}
nlohmann::json execute_query(SqliteConnection& db, std::string_view query, const nlohmann::json& values);

// The rows as objects keyed by column name.
nlohmann::json select_rows(SqliteConnection& db, std::string_view query, const nlohmann::json& values);

}  // namespace sorvane::sql
