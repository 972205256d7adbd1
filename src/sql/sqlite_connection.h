#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace sorvane::sql {

// Any failure of the bridge; what() is the text the page receives.
class SqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One prepared statement; finalised on destruction.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);  // exactly one statement, else SqlError
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* get() const { return stmt_; }
  bool step();  // true while a row is ready; SqlError with SQLite's message on failure

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// A read-write connection in write-ahead-log mode with foreign keys on and a 5 s busy time-out;
// its SQL has sha384(X) besides SQLite's own functions.
class SqliteConnection {
 public:
  explicit SqliteConnection(const std::filesystem::path& file);  // creates the file when missing
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  sqlite3* get() const { return db_; }
  void exec(const std::string& sql);  // runs a whole script

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace sorvane::sql
