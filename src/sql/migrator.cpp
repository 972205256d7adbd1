#include "migrator.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>

#include <sqlite3.h>

#include "sha384.h"

namespace sorvane::sql {

namespace {

constexpr const char* kCreateBookkeeping =
    "CREATE TABLE IF NOT EXISTS _sorvane_migrations (\n"
    "    version INTEGER PRIMARY KEY,\n"
    "    description TEXT NOT NULL,\n"
    "    installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,\n"
    "    success BOOLEAN NOT NULL,\n"
    "    checksum BLOB NOT NULL,\n"
    "    execution_time INTEGER NOT NULL\n"
    ")";

struct Recorded {
  bool success;
  std::string checksum;
};

std::string checksum_of(const Migration& migration) {
  const auto digest = sha384(migration.sql);
  return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

std::string blob_text(sqlite3_stmt* stmt, int column) {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
  return {bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))};
}

// Every recorded migration, or only `version` when given.
std::map<std::int64_t, Recorded> read_recorded(SqliteConnection& db, std::optional<std::int64_t> version = {}) {
  Statement select(db.get(), version ? "SELECT version, success, checksum FROM _sorvane_migrations WHERE version = ?1"
                                     : "SELECT version, success, checksum FROM _sorvane_migrations");
  if (version) sqlite3_bind_int64(select.get(), 1, *version);
  std::map<std::int64_t, Recorded> recorded;
  while (select.step()) {
    recorded[sqlite3_column_int64(select.get(), 0)] = {sqlite3_column_int(select.get(), 1) != 0,
                                                       blob_text(select.get(), 2)};
  }
  return recorded;
}

std::string label(const Migration& migration) {
  return "migration " + std::to_string(migration.version) + " (" + migration.description + ")";
}

void check_recorded(const std::map<std::int64_t, Recorded>& recorded, const std::vector<Migration>& declared) {
  for (const auto& [version, entry] : recorded) {
    if (!entry.success) {
      throw SqlError("migration " + std::to_string(version) +
                     " is recorded as failed; the database must be repaired before it can be used");
    }
    const auto found = std::find_if(declared.begin(), declared.end(),
                                    [version = version](const Migration& m) { return m.version == version; });
    if (found == declared.end()) {
      throw SqlError("migration " + std::to_string(version) +
                     " was applied to this database but is not declared by this program");
    }
    if (entry.checksum != checksum_of(*found)) {
      throw SqlError(label(*found) + " was applied to this database but has been changed since");
    }
  }
}

void record(SqliteConnection& db, const Migration& migration, std::int64_t nanoseconds) {
  Statement insert(db.get(),
                   "INSERT INTO _sorvane_migrations (version, description, success, checksum, execution_time) "
                   "VALUES (?1, ?2, 1, ?3, ?4)");
  const auto checksum = checksum_of(migration);
  sqlite3_bind_int64(insert.get(), 1, migration.version);
  sqlite3_bind_text(insert.get(), 2, migration.description.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_blob(insert.get(), 3, checksum.data(), static_cast<int>(checksum.size()), SQLITE_STATIC);
  sqlite3_bind_int64(insert.get(), 4, nanoseconds);
  insert.step();
}

// Another process may have applied it since we looked, hence the second look inside the write lock.
void apply_one(SqliteConnection& db, const Migration& migration) {
  db.exec("BEGIN IMMEDIATE");
  try {
    const auto now_recorded = read_recorded(db, migration.version);
    if (now_recorded.empty()) {
      const auto started = std::chrono::steady_clock::now();
      try {
        db.exec(migration.sql);
      } catch (const SqlError& error) {
        throw SqlError(label(migration) + " failed: " + error.what());
      }
      const auto elapsed = std::chrono::steady_clock::now() - started;
      record(db, migration, std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
    } else {
      check_recorded(now_recorded, {migration});
    }
    db.exec("COMMIT");
  } catch (const SqlError&) {
    sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace

void apply_migrations(SqliteConnection& db, const std::vector<Migration>& declared) {
  std::vector<Migration> ordered = declared;
  std::sort(ordered.begin(), ordered.end(), [](const Migration& a, const Migration& b) { return a.version < b.version; });
  if (std::adjacent_find(ordered.begin(), ordered.end(), [](const Migration& a, const Migration& b) {
        return a.version == b.version;
      }) != ordered.end()) {
    throw SqlError("two declared migrations share a version");
  }
  db.exec(kCreateBookkeeping);
  const auto recorded = read_recorded(db);
  check_recorded(recorded, ordered);
  for (const auto& migration : ordered) {
    if (!recorded.contains(migration.version)) apply_one(db, migration);
  }
}

}  // namespace sorvane::sql
