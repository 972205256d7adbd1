#include "sqlite_connection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <thread>

#include <sqlite3.h>

#include "own_folder.h"
#include "sha384.h"

namespace sorvane::sql {

namespace {

constexpr int kBusyTimeoutMs = 5000;

// SQLite reports a write the disk refused as "disk I/O error" as often as "database or disk is
// full" (a shared-memory file that cannot grow); the reason tells the page which it was.
std::string failure_text(sqlite3* db) {
  std::string text = sqlite3_errmsg(db);
  const int code = sqlite3_extended_errcode(db) & 0xff;
  if (code != SQLITE_IOERR && code != SQLITE_FULL) return text;
  int reason = sqlite3_system_errno(db);
  const char* file = sqlite3_db_filename(db, "main");
  std::error_code unknown;
  if (reason == 0 && file && *file && std::filesystem::space(std::filesystem::path(file).parent_path(), unknown).available == 0 && !unknown) {
    reason = static_cast<int>(std::errc::no_space_on_device);
  }
  if (reason != 0) text += " (" + std::generic_category().message(reason) + ")";
  return text;
}

bool only_blank_or_comments(std::string_view rest) {
  // A trailing ";" or comment is harmless; anything else would be a second statement.
  std::size_t i = 0;
  while (i < rest.size()) {
    const char c = rest[i];
    if (std::isspace(static_cast<unsigned char>(c)) || c == ';') {
      ++i;
    } else if (rest.substr(i, 2) == "--") {
      const auto end = rest.find('\n', i);
      i = end == std::string_view::npos ? rest.size() : end + 1;
    } else if (rest.substr(i, 2) == "/*") {
      const auto end = rest.find("*/", i + 2);
      i = end == std::string_view::npos ? rest.size() : end + 2;
    } else {
      return false;
    }
  }
  return true;
}

// Two connections creating the same new file at once can make the switch to WAL fail at once with
// SQLITE_BUSY, without the busy handler being asked; so it is retried for as long as that would wait.
void use_write_ahead_log(sqlite3* db, const std::filesystem::path& file) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  for (;;) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL", -1, &stmt, nullptr);
    std::string mode;
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, 0);
        mode = text ? reinterpret_cast<const char*>(text) : "";
        rc = SQLITE_OK;
      }
    }
    const std::string message = failure_text(db);
    sqlite3_finalize(stmt);
    if (rc == SQLITE_OK && mode == "wal") return;
    if (rc == SQLITE_OK) throw SqlError("the database cannot use write-ahead logging: " + file.string());
    if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= give_up) throw SqlError(message);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// sha384(X): the digest of X's text as UTF-8, as a blob; NULL for NULL. A caller holding a large
// text asks with it whether a row holds the very same, without sending the text.
void sha384_of(sqlite3_context* context, int, sqlite3_value** arguments) {
  if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) return sqlite3_result_null(context);
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
  const auto digest = sha384(std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(arguments[0]))));
  sqlite3_result_blob(context, digest.data(), static_cast<int>(digest.size()), SQLITE_TRANSIENT);
}

void register_functions(sqlite3* db) {
  if (sqlite3_create_function_v2(db, "sha384", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, sha384_of,
                                 nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw SqlError(sqlite3_errmsg(db));
  }
}

// The database is its user's alone. SQLite gives its log and shared-memory files the permissions of
// the database file, so a new database is made 0600 before SQLite opens it; the files of one made
// by an earlier version under the user's umask are narrowed.
void keep_to_owner(const std::filesystem::path& file) {
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, folders::kOwnFileMode);
  if (fd >= 0) {
    fchmod(fd, folders::kOwnFileMode);
    close(fd);
  }
  for (const char* suffix : {"-wal", "-shm"}) chmod((file.string() + suffix).c_str(), folders::kOwnFileMode);
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, &tail) != SQLITE_OK) {
    throw SqlError(failure_text(db));
  }
  if (stmt_ == nullptr) throw SqlError("the query holds no SQL statement");
  const std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
  if (!only_blank_or_comments(rest)) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw SqlError("the query holds more than one SQL statement");
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw SqlError(failure_text(db_));
}

SqliteConnection::SqliteConnection(const std::filesystem::path& file) {
  keep_to_owner(file);
  const int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqlError(message + ": " + file.string());
  }
  try {
    // The time-out comes first: switching to WAL needs a lock another process may hold.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    use_write_ahead_log(db_, file);
    exec("PRAGMA foreign_keys = ON");
    register_functions(db_);
  } catch (...) {
    sqlite3_close(db_);
    throw;
  }
}

SqliteConnection::~SqliteConnection() { sqlite3_close(db_); }

void SqliteConnection::exec(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message ? message : failure_text(db_);
    sqlite3_free(message);
    throw SqlError(text);
  }
}

}  // namespace sorvane::sql
