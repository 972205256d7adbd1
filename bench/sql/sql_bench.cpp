// What the interface does after every change: load the database, upsert the whole state document
// (here 5 MB of JSON text) into app_settings, close. Prints the median of many runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sql_bridge.h"
#include "tests/bridge_call.h"
#include "tests/temp_dir.h"

namespace {

using namespace sorvane::sql;
using nlohmann::json;

// A state document of about `bytes` bytes, shaped like a library of Japanese references.
std::string state_document(std::size_t bytes) {
  json references = json::array();
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    references.push_back({{"id", "00000000-0000-4000-8000-" + std::to_string(100000000000 + i)},
                          {"title", "近代日本における地方財政と社会政策の展開 第" + std::to_string(i) + "章"},
                          {"authors", {{{"familyName", "山田"}, {"givenName", "太郎"}, {"displayName", "山田 太郎"}}}},
                          {"journal", "社会経済史学"},
                          {"year", "2021"},
                          {"memo", std::string(200, 'm')},
                          {"tags", {"財政史", "社会政策"}}});
    if (i % 256 == 0) text = json{{"references", references}}.dump();
  }
  return json{{"references", references}, {"templates", json::array()}, {"settings", json::object()}}.dump();
}

bool step(SqlBridge& bridge, const char* command, const json& args) {
  const auto outcome = testing::call(bridge, command, args);
  if (!outcome.ok) std::fprintf(stderr, "%s failed: %s\n", command, outcome.result.dump().c_str());
  return outcome.ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 30;
  const std::string document = state_document(5 * 1024 * 1024);
  testing::TempDir dir;
  SqlBridge bridge(dir.path(), {{kDatabaseUrl, application_migrations()}});
  const json load = {{"db", kDatabaseUrl}};
  const json upsert = {{"db", kDatabaseUrl},
                       {"query", "INSERT INTO app_settings (key, value) VALUES ($1, $2) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
                       {"values", {"application_state", document}}};
  std::vector<double> milliseconds;
  for (int run = 0; run <= runs; ++run) {  // run 0 creates the schema and is reported on its own
    const auto started = std::chrono::steady_clock::now();
    if (!step(bridge, "load", load) || !step(bridge, "execute", upsert) || !step(bridge, "close", json::object())) {
      return 1;
    }
    milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  }
  const double first = milliseconds.front();
  milliseconds.erase(milliseconds.begin());
  std::sort(milliseconds.begin(), milliseconds.end());
  std::printf("document: %zu bytes of JSON text\n", document.size());
  std::printf("first save (creates file and schema): %.2f ms\n", first);
  std::printf("load + upsert + close, median of %d runs: %.2f ms (min %.2f, max %.2f)\n", runs,
              milliseconds[milliseconds.size() / 2], milliseconds.front(), milliseconds.back());
  return 0;
}
