#include "query_runner.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include <sqlite3.h>

namespace sorvane::sql {

namespace {

using nlohmann::json;

// The 1-based entry of `values` that parameter `index` stands for.
std::size_t value_number(sqlite3_stmt* stmt, int index) {
  const char* name = sqlite3_bind_parameter_name(stmt, index);
  if (name == nullptr || name[0] == '?') return static_cast<std::size_t>(index);  // "?" or "?NNN"
  const std::string_view text(name);
  std::size_t number = 0;
  const auto digits = text.substr(1);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (text[0] != '$' || digits.empty() || error != std::errc() || end != digits.data() + digits.size() || number == 0) {
    throw SqlError("unsupported parameter " + std::string(text) + ": use $1, $2, … for the values");
  }
  return number;
}

void bind_value(sqlite3_stmt* stmt, int index, const json& value, std::size_t number) {
  int rc = SQLITE_OK;
  switch (value.type()) {
    case json::value_t::null:
      rc = sqlite3_bind_null(stmt, index);
      break;
    case json::value_t::boolean:
      rc = sqlite3_bind_int(stmt, index, value.get<bool>() ? 1 : 0);
      break;
    case json::value_t::number_integer:
      rc = sqlite3_bind_int64(stmt, index, value.get<std::int64_t>());
      break;
    case json::value_t::number_unsigned: {
      const auto n = value.get<std::uint64_t>();
      rc = n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? sqlite3_bind_int64(stmt, index, static_cast<std::int64_t>(n))
               : sqlite3_bind_double(stmt, index, static_cast<double>(n));
      break;
    }
    case json::value_t::number_float:
      rc = sqlite3_bind_double(stmt, index, value.get<double>());
      break;
    case json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      rc = sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
      break;
    }
    default:
      throw SqlError("value $" + std::to_string(number) + " is " +
                     (value.is_object() ? "an object" : value.is_array() ? "a list" : "binary data") +
                     "; only text, numbers, booleans and null can be bound");
  }
  if (rc != SQLITE_OK) throw SqlError(sqlite3_errmsg(sqlite3_db_handle(stmt)));
}

// Binds by reference: `values` must outlive the statement's steps.
void bind_values(Statement& statement, const json& values) {
  if (!values.is_null() && !values.is_array()) throw SqlError("values must be a list");
  const std::size_t given = values.is_array() ? values.size() : 0;
  sqlite3_stmt* stmt = statement.get();
  const int count = sqlite3_bind_parameter_count(stmt);
  std::size_t highest = 0;
  for (int index = 1; index <= count; ++index) {
    const std::size_t number = value_number(stmt, index);
    if (number > given) {
      throw SqlError("the query uses value $" + std::to_string(number) + " but " + std::to_string(given) +
                     " values were given");
    }
    bind_value(stmt, index, values[number - 1], number);
    highest = std::max(highest, number);
  }
  if (highest != given) {
    throw SqlError("the query uses " + std::to_string(highest) + " values but " + std::to_string(given) +
                   " were given");
  }
}

json column_value(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return sqlite3_column_int64(stmt, column);
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, column);
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, column));
      return json::array_t(bytes, bytes + sqlite3_column_bytes(stmt, column));
    }
    default:
      return nullptr;
  }
}

}  // namespace

json execute_query(SqliteConnection& db, std::string_view query, const json& values) {
  Statement statement(db.get(), query);
  bind_values(statement, values);
  const auto changes_before = sqlite3_total_changes64(db.get());
  while (statement.step()) {
  }
  // sqlite3_changes64 keeps the count of the last data change, which a DDL or SELECT does not reset.
  const bool changed = sqlite3_total_changes64(db.get()) != changes_before;
  return {{"rowsAffected", changed ? sqlite3_changes64(db.get()) : 0}, {"lastInsertId", sqlite3_last_insert_rowid(db.get())}};
}

json select_rows(SqliteConnection& db, std::string_view query, const json& values) {
  Statement statement(db.get(), query);
  bind_values(statement, values);
  sqlite3_stmt* stmt = statement.get();
  const int columns = sqlite3_column_count(stmt);
  json rows = json::array();
  while (statement.step()) {
    json row = json::object();
    for (int column = 0; column < columns; ++column) {
      row[sqlite3_column_name(stmt, column)] = column_value(stmt, column);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace sorvane::sql
