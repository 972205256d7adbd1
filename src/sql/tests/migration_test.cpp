#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "bridge_call.h"
#include "hex.h"
#include "sha384.h"
#include "sql_bridge.h"
#include "temp_dir.h"

namespace sorvane::sql {
namespace {

using nlohmann::json;
using testing::call;

constexpr const char* kUrl = "sqlite:library.db";

json must(SqlBridge& bridge, std::string_view command, const json& args) {
  const auto outcome = call(bridge, command, args);
  EXPECT_TRUE(outcome.ok) << command << " " << args.dump() << " -> " << outcome.result.dump();
  return outcome.result;
}

json run_sql(SqlBridge& bridge, std::string_view command, const std::string& query) {
  return must(bridge, command, {{"db", kUrl}, {"query", query}});
}

// Runs statements on the file as a bridge that declares nothing, so nothing is checked or applied.
void tamper(const std::filesystem::path& dir, const std::string& statement) {
  SqlBridge raw(dir, {});
  must(raw, "load", {{"db", kUrl}});
  run_sql(raw, "execute", statement);
  must(raw, "close", json::object());
}

std::vector<Migration> two_migrations() {
  return {{1, "first", "CREATE TABLE IF NOT EXISTS one (a TEXT);\n"},
          {2, "second", "CREATE TABLE IF NOT EXISTS two (b TEXT);\n"}};
}

TEST(Migrations, RefusalsLeaveTheFileUntouched) {
  struct Case {
    const char* name;
    const char* tampering;  // done to a database that has both migrations applied
    std::vector<Migration> declared;
    const char* message;
  };
  auto changed = two_migrations();
  changed[1].sql += "-- tidied up\n";
  const Case cases[] = {
      {"changed script", nullptr, changed, "migration 2 (second) was applied to this database but has been changed since"},
      {"recorded but not declared", nullptr, {two_migrations()[0]},
       "migration 2 was applied to this database but is not declared by this program"},
      {"recorded as failed", "UPDATE _sorvane_migrations SET success = 0 WHERE version = 1", two_migrations(),
       "migration 1 is recorded as failed; the database must be repaired before it can be used"},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    {
      SqlBridge first(dir.path(), {{kUrl, two_migrations()}});
      must(first, "load", {{"db", kUrl}});
      run_sql(first, "execute", "INSERT INTO one VALUES ('kept')");
    }
    if (c.tampering) tamper(dir.path(), c.tampering);
    const auto before = testing::file_bytes(dir.path() / "library.db");

    SqlBridge later(dir.path(), {{kUrl, c.declared}});
    const auto outcome = call(later, "load", {{"db", kUrl}});
    EXPECT_FALSE(outcome.ok) << c.name;
    EXPECT_EQ(outcome.result, c.message) << c.name;
    // A failed load keeps nothing open.
    const auto after_failure = call(later, "select", {{"db", kUrl}, {"query", "SELECT 1"}});
    EXPECT_FALSE(after_failure.ok) << c.name;
    EXPECT_EQ(after_failure.result, "database sqlite:library.db is not loaded") << c.name;
    EXPECT_EQ(testing::file_bytes(dir.path() / "library.db"), before) << c.name;
  }
}

TEST(Migrations, RunInVersionOrderAndAFailingOneLeavesNoTrace) {
  testing::TempDir dir;
  // Declared out of order: version 2 needs the table of version 1.
  const std::vector<Migration> declared = {
      {3, "broken", "CREATE TABLE three (c TEXT);\nINSERT INTO nowhere VALUES (1);\n"},
      {2, "fill", "INSERT INTO one VALUES ('from two');\n"},
      {1, "create", "CREATE TABLE one (a TEXT);\n"},
  };
  SqlBridge bridge(dir.path(), {{kUrl, declared}});
  const auto outcome = call(bridge, "load", {{"db", kUrl}});
  ASSERT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.result, "migration 3 (broken) failed: no such table: nowhere");

  SqlBridge raw(dir.path(), {});
  must(raw, "load", {{"db", kUrl}});
  EXPECT_EQ(run_sql(raw, "select", "SELECT version FROM _sorvane_migrations ORDER BY version"),
            json::parse(R"([{"version":1},{"version":2}])"));
  EXPECT_EQ(run_sql(raw, "select", "SELECT a FROM one"), json::parse(R"([{"a":"from two"}])"));
  EXPECT_EQ(run_sql(raw, "select", "SELECT count(*) AS n FROM sqlite_schema WHERE name = 'three'"),
            json::parse(R"([{"n":0}])"));
}

TEST(Migrations, NewVersionIsAppliedOverAnOlderDatabase) {
  testing::TempDir dir;
  auto declared = two_migrations();
  const Migration second = declared.back();
  declared.pop_back();
  {
    SqlBridge old_program(dir.path(), {{kUrl, declared}});
    must(old_program, "load", {{"db", kUrl}});
  }
  declared.push_back(second);
  SqlBridge new_program(dir.path(), {{kUrl, declared}});
  must(new_program, "load", {{"db", kUrl}});
  EXPECT_EQ(run_sql(new_program, "select", "SELECT version, description FROM _sorvane_migrations ORDER BY version"),
            json::parse(R"([{"version":1,"description":"first"},{"version":2,"description":"second"}])"));
}

TEST(Sha384, MatchesPublishedDigests) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
      {"abc", "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
  };
  for (const auto& [input, expected] : vectors) {
    EXPECT_EQ(testing::hex(sha384(input)), expected) << '"' << input << '"';
  }
}

}  // namespace
}  // namespace sorvane::sql
