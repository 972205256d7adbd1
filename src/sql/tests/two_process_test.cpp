#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge_call.h"
#include "sql_bridge.h"
#include "temp_dir.h"

extern char** environ;

namespace sorvane::sql {
namespace {

pid_t start_worker(const std::string& config_dir, const std::string& label, int saves) {
  std::vector<std::string> words = {SQL_UPSERT_WORKER, config_dir, label, std::to_string(saves)};
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int exit_status(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Two running programs share the file from its very first load (both may try to create the schema)
// and then save over each other; write-ahead logging and the busy time-out must keep every save.
TEST(TwoProcesses, SavingTheSameRowAtOnceNeverFails) {
  testing::TempDir dir;
  constexpr int kSaves = 1000;
  const pid_t first = start_worker(dir.path().string(), "A", kSaves);
  const pid_t second = start_worker(dir.path().string(), "B", kSaves);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(exit_status(first), 0);
  EXPECT_EQ(exit_status(second), 0);

  SqlBridge bridge(dir.path(), {{kDatabaseUrl, application_migrations()}});
  ASSERT_TRUE(testing::call(bridge, "load", {{"db", kDatabaseUrl}}).ok);
  const auto rows = testing::call(bridge, "select", {{"db", kDatabaseUrl}, {"query", "SELECT key, value FROM app_settings"}});
  ASSERT_TRUE(rows.ok) << rows.result;
  ASSERT_EQ(rows.result.size(), 1u) << rows.result;
  const std::string value = rows.result[0]["value"];
  EXPECT_TRUE(value == R"({"writer":"A","save":999})" || value == R"({"writer":"B","save":999})") << value;
  const auto recorded = testing::call(bridge, "select", {{"db", kDatabaseUrl}, {"query", "SELECT version FROM _sorvane_migrations"}});
  EXPECT_EQ(recorded.result, nlohmann::json::parse(R"([{"version":1}])"));
}

}  // namespace
}  // namespace sorvane::sql
