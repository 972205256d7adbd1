#include <algorithm>
#include <atomic>
#include <filesystem>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "bridge_call.h"
#include "sql_bridge.h"
#include "temp_dir.h"

namespace sorvane::sql {
namespace {

using nlohmann::json;
using testing::call;

constexpr const char* kUrl = "sqlite:scratch.db";

class BridgeCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(call(bridge_, "load", {{"db", kUrl}}).ok);
    ASSERT_TRUE(execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, body)").ok);
  }
  testing::Outcome execute(const std::string& query, const json& values = json::array()) {
    return call(bridge_, "execute", {{"db", kUrl}, {"query", query}, {"values", values}});
  }
  testing::Outcome select(const std::string& query, const json& values = json::array()) {
    return call(bridge_, "select", {{"db", kUrl}, {"query", query}, {"values", values}});
  }

  testing::TempDir temp_;
  SqlBridge bridge_{temp_.path(), {}};
};

TEST_F(BridgeCommands, ExecuteAnswersRowsChangedAndLastRowId) {
  auto inserted = execute("INSERT INTO notes (body) VALUES ($1), ($2)", {"a", "b"});
  ASSERT_TRUE(inserted.ok) << inserted.result;
  EXPECT_EQ(inserted.result, json::parse(R"({"rowsAffected":2,"lastInsertId":2})"));

  auto updated = execute("UPDATE notes SET body = 'c' WHERE id > $1", {0});
  EXPECT_EQ(updated.result["rowsAffected"], 2);
  // A statement that changes no rows must not repeat the count of the one before.
  EXPECT_EQ(execute("CREATE TABLE other (x)").result["rowsAffected"], 0);
  EXPECT_EQ(execute("SELECT * FROM notes").result["rowsAffected"], 0);
  EXPECT_EQ(execute("UPDATE notes SET body = 'd' WHERE id = $1", {99}).result["rowsAffected"], 0);
}

TEST_F(BridgeCommands, SelectAnswersRowsKeyedByColumnName) {
  ASSERT_TRUE(execute("INSERT INTO notes (body) VALUES ($1), ($2), (x'00ff'), (NULL)", {"text", 2.5}).ok);
  const auto rows = select("SELECT id, body AS content FROM notes ORDER BY id");
  ASSERT_TRUE(rows.ok) << rows.result;
  EXPECT_EQ(rows.result, json::parse(R"([{"id":1,"content":"text"},{"id":2,"content":2.5},
                                         {"id":3,"content":[0,255]},{"id":4,"content":null}])"));
  EXPECT_EQ(select("SELECT * FROM notes WHERE id < 0").result, json::array());
}

TEST_F(BridgeCommands, JsonValuesBindAsSqliteTypes) {
  const std::vector<std::pair<json, json>> cases = {
      {"日本語のテキスト", json::parse(R"({"type":"text","value":"日本語のテキスト"})")},
      {42, json::parse(R"({"type":"integer","value":42})")},
      {-9007199254740993LL, json::parse(R"({"type":"integer","value":-9007199254740993})")},
      {18446744073709551615ULL, json::parse(R"({"type":"real","value":1.8446744073709552e19})")},
      {0.125, json::parse(R"({"type":"real","value":0.125})")},
      {true, json::parse(R"({"type":"integer","value":1})")},
      {false, json::parse(R"({"type":"integer","value":0})")},
      {nullptr, json::parse(R"({"type":"null","value":null})")},
  };
  for (const auto& [value, expected] : cases) {
    const auto rows = select("SELECT typeof($1) AS type, $1 AS value", json::array({value}));
    ASSERT_TRUE(rows.ok) << value << ": " << rows.result;
    EXPECT_EQ(rows.result, json::array({expected})) << value;
  }
}

TEST_F(BridgeCommands, ValuesFollowTheirNumbersNotTheirPlaceInTheText) {
  EXPECT_EQ(select("SELECT $2 AS b, $1 AS a, $2 AS again", {"first", "second"}).result,
            json::parse(R"([{"b":"second","a":"first","again":"second"}])"));
  EXPECT_EQ(select("SELECT ? AS a, ?3 AS c, ?2 AS b", {1, 2, 3}).result, json::parse(R"([{"a":1,"c":3,"b":2}])"));
}

TEST_F(BridgeCommands, HostileTextIsStoredAsText) {
  const std::string hostile = "x'); DROP TABLE notes; --\"";
  ASSERT_TRUE(execute("INSERT INTO notes (body) VALUES ($1)", {hostile}).ok);
  EXPECT_EQ(select("SELECT body FROM notes").result, json::array({{{"body", hostile}}}));
}

TEST_F(BridgeCommands, BadInputIsRefusedWithAClearMessage) {
  const std::vector<std::tuple<const char*, json, std::string>> cases = {
      {"execute", {{"db", kUrl}, {"query", "INSERT INTO notes (body) VALUES ($1)"}, {"values", {{{"a", 1}}}}},
       "value $1 is an object; only text, numbers, booleans and null can be bound"},
      {"execute", {{"db", kUrl}, {"query", "INSERT INTO notes (body) VALUES ($1)"}, {"values", {json::array({1})}}},
       "value $1 is a list; only text, numbers, booleans and null can be bound"},
      {"execute", {{"db", kUrl}, {"query", "SELECT 1"}, {"values", "oops"}}, "the argument \"values\" must be a list"},
      {"execute", {{"query", "SELECT 1"}}, "the argument \"db\" is missing"},
      {"execute", {{"db", 7}, {"query", "SELECT 1"}}, "the argument \"db\" must be a text"},
      {"execute", {{"db", kUrl}}, "the argument \"query\" is missing"},
      {"execute", {{"db", "sqlite:unknown.db"}, {"query", "SELECT 1"}}, "database sqlite:unknown.db is not loaded"},
      {"select", {{"db", kUrl}, {"query", "SELEC * FROM notes"}}, "near \"SELEC\": syntax error"},
      {"select", {{"db", kUrl}, {"query", "SELECT * FROM missing"}}, "no such table: missing"},
      {"execute", {{"db", kUrl}, {"query", "DELETE FROM notes; DROP TABLE notes"}},
       "the query holds more than one SQL statement"},
      {"execute", {{"db", kUrl}, {"query", "   "}}, "the query holds no SQL statement"},
      {"select", {{"db", kUrl}, {"query", "SELECT $1, $2"}, {"values", {1}}}, "the query uses value $2 but 1 values were given"},
      {"select", {{"db", kUrl}, {"query", "SELECT $1"}, {"values", {1, 2}}}, "the query uses 1 values but 2 were given"},
      {"select", {{"db", kUrl}, {"query", "SELECT :name"}, {"values", {1}}},
       "unsupported parameter :name: use $1, $2, … for the values"},
      {"load", json::object(), "the argument \"db\" is missing"},
      {"load", "sqlite:scratch.db", "the argument \"db\" is missing"},
      {"load", {{"db", "sqlite:../escape.db"}}, "database file must lie in the configuration directory: sqlite:../escape.db"},
      {"close", {{"db", "sqlite:unknown.db"}}, "database sqlite:unknown.db is not loaded"},
      {"drop", json::object(), "unknown SQL command: drop"},
  };
  for (const auto& [command, args, message] : cases) {
    const auto outcome = call(bridge_, command, args);
    EXPECT_FALSE(outcome.ok) << command << " " << args;
    EXPECT_EQ(outcome.result, message) << command << " " << args;
  }
  // Nothing above broke the open database or changed it.
  EXPECT_EQ(select("SELECT count(*) AS n FROM notes").result, json::parse(R"([{"n":0}])"));
  EXPECT_FALSE(std::filesystem::exists(temp_.path().parent_path() / "escape.db"));
}

TEST_F(BridgeCommands, StatementsOfAConnectionRunInTheOrderSent) {
  // Sent without waiting, as the page does.
  constexpr int kCount = 200;
  std::mutex mutex;
  std::condition_variable done;
  int replies = 0;
  int failures = 0;
  for (int i = 0; i < kCount; ++i) {
    bridge_.handle("execute", {{"db", kUrl}, {"query", "INSERT INTO notes (body) VALUES ($1)"}, {"values", {i}}},
                   [&](bool ok, json) {
                     std::lock_guard lock(mutex);
                     failures += ok ? 0 : 1;
                     ++replies;
                     done.notify_one();
                   });
  }
  {
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return replies == kCount; });
  }
  EXPECT_EQ(failures, 0);
  json expected = json::array();
  for (int i = 0; i < kCount; ++i) expected.push_back({{"body", i}});
  EXPECT_EQ(select("SELECT body FROM notes ORDER BY id").result, expected);
}

TEST_F(BridgeCommands, CloseNamedOrAllAndLoadAgain) {
  ASSERT_TRUE(execute("INSERT INTO notes (body) VALUES ('kept')").ok);
  ASSERT_TRUE(call(bridge_, "load", {{"db", "sqlite:second.db"}}).ok);

  EXPECT_EQ(call(bridge_, "close", {{"db", kUrl}}).result, true);
  EXPECT_EQ(select("SELECT 1").result, "database sqlite:scratch.db is not loaded");
  EXPECT_TRUE(call(bridge_, "select", {{"db", "sqlite:second.db"}, {"query", "SELECT 1"}}).ok);

  const auto all = call(bridge_, "close", json::object());
  EXPECT_TRUE(all.ok);
  EXPECT_EQ(all.result, true);
  EXPECT_FALSE(call(bridge_, "select", {{"db", "sqlite:second.db"}, {"query", "SELECT 1"}}).ok);
  EXPECT_EQ(call(bridge_, "close", json::object()).result, true);  // nothing open is no error

  EXPECT_EQ(call(bridge_, "load", {{"db", kUrl}}).result, kUrl);
  EXPECT_EQ(select("SELECT body FROM notes").result, json::parse(R"([{"body":"kept"}])"));
  EXPECT_EQ(call(bridge_, "load", {{"db", kUrl}}).result, kUrl);  // loading an open one again is fine
}

TEST(BridgeLifetime, OverlappingSavesAndShutdownAnswerEveryCallOnce) {
  // The interface starts a load, upsert and close for every change without waiting, so these
  // interleave freely; the only failure allowed is finding the database closed by another save.
  testing::TempDir temp;
  constexpr int kSaves = 60;
  std::atomic<int> replies = 0;
  std::mutex mutex;
  std::vector<std::string> unexpected;
  {
    SqlBridge bridge(temp.path(), {{kDatabaseUrl, application_migrations()}});
    const auto expect = [&](const char* step) {
      return [&, step](bool ok, json result) {
        ++replies;
        if (!ok && result != "database sqlite:sorvane.db is not loaded") {
          std::lock_guard lock(mutex);
          unexpected.push_back(std::string(step) + ": " + result.dump());
        }
      };
    };
    for (int i = 0; i < kSaves; ++i) {
      bridge.handle("load", {{"db", kDatabaseUrl}}, expect("load"));
      bridge.handle("execute",
                    {{"db", kDatabaseUrl},
                     {"query", "INSERT INTO app_settings (key, value) VALUES ($1, $2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
                     {"values", {"application_state", std::to_string(i)}}},
                    expect("execute"));
      bridge.handle("close", json::object(), expect("close"));
    }
    bridge.handle("load", {{"db", kDatabaseUrl}}, expect("load"));
  }  // destroyed with work still queued
  EXPECT_EQ(replies, kSaves * 3 + 1);
  EXPECT_EQ(unexpected, std::vector<std::string>{});
}

TEST(BridgeLoad, FailsWhenTheConfigurationDirectoryCannotBeMade) {
  testing::TempDir temp;
  std::ofstream(temp.path() / "blocker") << "a file where the folder should be";
  SqlBridge bridge(temp.path() / "blocker" / "config", {{kDatabaseUrl, application_migrations()}});
  const auto outcome = call(bridge, "load", {{"db", kDatabaseUrl}});
  EXPECT_FALSE(outcome.ok);
  EXPECT_TRUE(outcome.result.get<std::string>().starts_with("フォルダーを作れませんでした: ")) << outcome.result;
  // The failure is not remembered: once the folder can be made, the next load succeeds.
  std::filesystem::remove(temp.path() / "blocker");
  EXPECT_TRUE(call(bridge, "load", {{"db", kDatabaseUrl}}).ok);
}

TEST(BridgeLoad, AFileThatIsNoDatabaseIsReportedAndLeftAlone) {
  testing::TempDir temp;
  const std::string junk(8192, 'j');
  std::ofstream(temp.path() / "sorvane.db", std::ios::binary) << junk;
  SqlBridge bridge(temp.path(), {{kDatabaseUrl, application_migrations()}});
  const auto outcome = call(bridge, "load", {{"db", kDatabaseUrl}});
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.result, "file is not a database");
  EXPECT_EQ(testing::file_bytes(temp.path() / "sorvane.db"), junk);
}

}  // namespace
}  // namespace sorvane::sql
