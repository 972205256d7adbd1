#include <filesystem>
#include <string>
#include <vector>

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

class SchemaTest : public ::testing::Test {
 protected:
  // A configuration directory that does not exist yet, two levels deep.
  std::filesystem::path config_dir() const { return temp_.path() / "profile" / "config"; }

  json must(std::string_view command, const json& args) {
    const auto outcome = call(bridge_, command, args);
    EXPECT_TRUE(outcome.ok) << command << " " << args.dump() << " -> " << outcome.result.dump();
    return outcome.result;
  }
  json load() { return must("load", {{"db", kDatabaseUrl}}); }
  json select(const std::string& query, const json& values = json::array()) {
    return must("select", {{"db", kDatabaseUrl}, {"query", query}, {"values", values}});
  }
  testing::Outcome execute(const std::string& query, const json& values = json::array()) {
    return call(bridge_, "execute", {{"db", kDatabaseUrl}, {"query", query}, {"values", values}});
  }

  testing::TempDir temp_;
  SqlBridge bridge_{config_dir(), {{kDatabaseUrl, application_migrations()}}};
};

// One line per column as "name TYPE [NOT NULL] [DEFAULT x] [PK]", from SQLite's own view of the table.
std::vector<std::string> describe(const json& table_info) {
  std::vector<std::string> columns;
  for (const auto& column : table_info) {
    std::string line = column["name"].get<std::string>() + " " + column["type"].get<std::string>();
    if (column["notnull"] == 1) line += " NOT NULL";
    if (!column["dflt_value"].is_null()) line += " DEFAULT " + column["dflt_value"].get<std::string>();
    if (column["pk"] != 0) line += " PK";
    columns.push_back(line);
  }
  return columns;
}

TEST_F(SchemaTest, FirstLoadCreatesTheFileWithTheSixTables) {
  EXPECT_EQ(load(), kDatabaseUrl);
  EXPECT_TRUE(std::filesystem::is_regular_file(config_dir() / "sorvane.db"));

  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"references_data",
       {"id TEXT PK", "document_type TEXT NOT NULL DEFAULT '雑誌論文'", "language TEXT", "title TEXT",
        "book_title TEXT", "journal_title TEXT", "publication_year INTEGER", "publication_month INTEGER",
        "publication_day INTEGER", "online_publication_year INTEGER", "online_publication_month INTEGER",
        "online_publication_day INTEGER", "pdf_creation_date TEXT", "volume TEXT", "issue TEXT", "start_page TEXT",
        "end_page TEXT", "publisher TEXT", "publication_place TEXT", "doi TEXT", "url TEXT", "issn TEXT",
        "institution TEXT", "local_pdf_path TEXT", "file_hash TEXT", "source_database TEXT",
        "source_database_id TEXT", "status TEXT NOT NULL DEFAULT 'unconfirmed'", "memo TEXT",
        "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL"}},
      {"contributors",
       {"id INTEGER PK", "reference_id TEXT NOT NULL", "role TEXT NOT NULL", "family_name TEXT", "given_name TEXT",
        "display_name TEXT", "language TEXT", "sort_order INTEGER NOT NULL"}},
      {"extraction_candidates",
       {"id INTEGER PK", "reference_id TEXT NOT NULL", "field_name TEXT NOT NULL", "value TEXT NOT NULL",
        "source TEXT NOT NULL", "page INTEGER", "evidence TEXT", "confidence TEXT NOT NULL"}},
      {"search_results",
       {"id INTEGER PK", "reference_id TEXT NOT NULL", "source TEXT NOT NULL", "source_id TEXT", "score REAL",
        "payload_json TEXT NOT NULL", "created_at TEXT NOT NULL"}},
      {"templates",
       {"id TEXT PK", "name TEXT NOT NULL", "kind TEXT NOT NULL", "body TEXT NOT NULL",
        "is_default INTEGER NOT NULL DEFAULT 0", "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL"}},
      {"app_settings", {"key TEXT PK", "value TEXT NOT NULL"}},
  };
  json tables = select("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                       "AND name NOT LIKE '\\_%' ESCAPE '\\' ORDER BY rowid");
  std::vector<std::string> table_names;
  for (const auto& row : tables) table_names.push_back(row["name"]);
  ASSERT_EQ(table_names, (std::vector<std::string>{"references_data", "contributors", "extraction_candidates",
                                                   "search_results", "templates", "app_settings"}));
  for (const auto& [table, columns] : expected) {
    EXPECT_EQ(describe(select("SELECT * FROM pragma_table_info($1)", {table})), columns) << table;
  }
  for (const std::string child : {"contributors", "extraction_candidates", "search_results"}) {
    const json keys = select("SELECT \"table\", \"from\", \"to\", on_delete FROM pragma_foreign_key_list($1)", {child});
    EXPECT_EQ(keys, json::parse(R"([{"table":"references_data","from":"reference_id","to":"id","on_delete":"CASCADE"}])"))
        << child;
  }
  EXPECT_EQ(select("PRAGMA journal_mode"), json::parse(R"([{"journal_mode":"wal"}])"));
  EXPECT_EQ(select("PRAGMA foreign_keys"), json::parse(R"([{"foreign_keys":1}])"));
}

TEST_F(SchemaTest, VersionOneIsRecordedOnceAcrossLoads) {
  const auto expected_checksum = sha384(application_migrations().at(0).sql);
  for (int round = 0; round < 3; ++round) {
    load();
    const json rows = select("SELECT version, description, success, checksum, execution_time >= 0 AS timed, "
                             "installed_on IS NOT NULL AS dated FROM _sorvane_migrations");
    ASSERT_EQ(rows.size(), 1u) << "round " << round;
    EXPECT_EQ(rows[0]["version"], 1);
    EXPECT_EQ(rows[0]["description"], "initial bibliography schema");
    EXPECT_EQ(rows[0]["success"], 1);
    EXPECT_EQ(rows[0]["checksum"], json(std::vector<std::uint8_t>(expected_checksum.begin(), expected_checksum.end())));
    EXPECT_EQ(rows[0]["timed"], 1);
    EXPECT_EQ(rows[0]["dated"], 1);
    must("close", json::object());
  }
}

// Databases in the field have recorded this checksum; editing the script would lock them out.
TEST(InitialSchema, ScriptNeverChanges) {
  const auto migrations = application_migrations();
  ASSERT_EQ(migrations.size(), 1u);
  EXPECT_EQ(migrations[0].version, 1);
  EXPECT_EQ(migrations[0].description, "initial bibliography schema");
  EXPECT_EQ(testing::hex(sha384(migrations[0].sql)), "9c209e99217e2b70a83323742609de48b550c5bb4c5762c015dd73039ea25571962eb8d82d887de67356aa7ee3fcd1c5");
}

TEST_F(SchemaTest, ManyUpsertsLeaveOneRowWithTheLastValue) {
  load();
  constexpr const char* kUpsert =
      "INSERT INTO app_settings (key, value) VALUES ($1, $2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
  for (int i = 0; i < 50; ++i) {
    const auto outcome = execute(kUpsert, {"application_state", "{\"n\":" + std::to_string(i) + "}"});
    ASSERT_TRUE(outcome.ok) << outcome.result;
    EXPECT_EQ(outcome.result["rowsAffected"], 1);
  }
  EXPECT_EQ(select("SELECT key, value FROM app_settings"),
            json::parse(R"([{"key":"application_state","value":"{\"n\":49}"}])"));
}

TEST_F(SchemaTest, ColumnDefaultsApply) {
  load();
  ASSERT_TRUE(execute("INSERT INTO references_data (id, created_at, updated_at) VALUES ('r1', 't', 't')").ok);
  ASSERT_TRUE(execute("INSERT INTO templates (id, name, kind, body, created_at, updated_at) "
                      "VALUES ('jp', 'n', 'bibliography', 'b', 't', 't')")
                  .ok);
  EXPECT_EQ(select("SELECT status, document_type FROM references_data"),
            json::parse(R"([{"status":"unconfirmed","document_type":"雑誌論文"}])"));
  EXPECT_EQ(select("SELECT is_default FROM templates"), json::parse(R"([{"is_default":0}])"));
}

TEST_F(SchemaTest, FileHashIsUniqueOnlyWhenPresent) {
  load();
  constexpr const char* kInsert =
      "INSERT INTO references_data (id, file_hash, created_at, updated_at) VALUES ($1, $2, 't', 't')";
  EXPECT_TRUE(execute(kInsert, {"a", nullptr}).ok);
  EXPECT_TRUE(execute(kInsert, {"b", nullptr}).ok);
  EXPECT_TRUE(execute(kInsert, {"c", "abc123"}).ok);
  const auto duplicate = execute(kInsert, {"d", "abc123"});
  EXPECT_FALSE(duplicate.ok);
  EXPECT_EQ(duplicate.result, "UNIQUE constraint failed: references_data.file_hash");
}

TEST_F(SchemaTest, DeletingAReferenceRemovesItsChildRows) {
  load();
  for (const char* statement : {
           "INSERT INTO references_data (id, created_at, updated_at) VALUES ('keep', 't', 't'), ('gone', 't', 't')",
           "INSERT INTO contributors (reference_id, role, sort_order) VALUES ('gone', 'author', 0), ('keep', 'author', 0)",
           "INSERT INTO extraction_candidates (reference_id, field_name, value, source, confidence) "
           "VALUES ('gone', 'title', 'x', 'pdf', 'high'), ('keep', 'title', 'y', 'pdf', 'low')",
           "INSERT INTO search_results (reference_id, source, payload_json, created_at) "
           "VALUES ('gone', 'Crossref', '{}', 't'), ('keep', 'Crossref', '{}', 't')",
       }) {
    ASSERT_TRUE(execute(statement).ok) << statement;
  }
  ASSERT_TRUE(execute("DELETE FROM references_data WHERE id = $1", {"gone"}).ok);
  for (const std::string child : {"contributors", "extraction_candidates", "search_results"}) {
    EXPECT_EQ(select("SELECT reference_id FROM " + child), json::parse(R"([{"reference_id":"keep"}])")) << child;
  }
  // Foreign keys are on for this connection, so an orphan is refused too.
  const auto orphan = execute("INSERT INTO contributors (reference_id, role, sort_order) VALUES ('none', 'author', 0)");
  EXPECT_FALSE(orphan.ok);
  EXPECT_EQ(orphan.result, "FOREIGN KEY constraint failed");
}

}  // namespace
}  // namespace sorvane::sql
