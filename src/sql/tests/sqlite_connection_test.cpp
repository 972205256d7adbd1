#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "hex.h"
#include "sqlite_connection.h"
#include "temp_dir.h"

namespace sorvane::sql {
namespace {

// Creating one new file from several connections at once used to fail now and then with
// "database is locked" while switching it to write-ahead logging.
TEST(SqliteConnection, ConnectionsCreatingTheSameFileTogetherAllSucceed) {
  testing::TempDir dir;
  constexpr int kRounds = 60;
  constexpr int kConnections = 8;
  std::atomic<int> failures = 0;
  std::string last_error;
  for (int round = 0; round < kRounds; ++round) {
    const auto file = dir.path() / (std::to_string(round) + ".db");
    std::vector<std::thread> threads;
    for (int i = 0; i < kConnections; ++i) {
      threads.emplace_back([&] {
        try {
          SqliteConnection connection(file);
        } catch (const SqlError& error) {
          if (++failures == 1) last_error = error.what();
        }
      });
    }
    for (auto& thread : threads) thread.join();
  }
  EXPECT_EQ(failures, 0) << last_error;
}

std::string first_text(SqliteConnection& connection, const std::string& sql) {
  Statement statement(connection.get(), sql);
  if (!statement.step()) return "(no row)";
  const auto* text = sqlite3_column_text(statement.get(), 0);
  return text ? reinterpret_cast<const char*>(text) : "(null)";
}

// The published test vector for "abc", a Japanese text against the digest of its UTF-8 bytes, and NULL.
TEST(SqliteConnection, Sha384DigestsATextsUtf8Bytes) {
  testing::TempDir dir;
  SqliteConnection connection(dir.path() / "digest.db");
  EXPECT_EQ(first_text(connection, "SELECT lower(hex(sha384('abc')))"),
            "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7");
  EXPECT_EQ(first_text(connection, "SELECT lower(hex(sha384('文献')))"), testing::hex(sha384("\xe6\x96\x87\xe7\x8c\xae")));
  EXPECT_EQ(first_text(connection, "SELECT sha384(NULL) IS NULL"), "1");
}

mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// SQLite makes its log and shared-memory files with the database file's permissions, so all three
// are the user's alone, whatever the umask, for a new database and for one an earlier version made.
TEST(SqliteConnection, TheDatabaseAndItsLogAreTheUsersAlone) {
  testing::TempDir dir;
  const mode_t before = umask(022);
  const auto fresh = dir.path() / "fresh.db";
  const auto earlier = dir.path() / "earlier.db";
  {
    SqliteConnection made_earlier(earlier);
    made_earlier.exec("CREATE TABLE t (x)");
  }
  for (const char* suffix : {"", "-wal", "-shm"}) chmod((earlier.string() + suffix).c_str(), 0644);
  for (const auto& file : {fresh, earlier}) {
    SqliteConnection connection(file);
    connection.exec("CREATE TABLE IF NOT EXISTS t (x)");
    connection.exec("INSERT INTO t VALUES (1)");
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(mode_of(file.string() + suffix), 0600u) << file << suffix;
  }
  umask(before);
}

}  // namespace
}  // namespace sorvane::sql
