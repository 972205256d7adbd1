#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace sorvane::sql
