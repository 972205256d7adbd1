// Saves the state row `count` times the way the interface does (load, upsert, close), as a second
// running program would. Usage: sql_upsert_worker <config-dir> <label> <count>
#include <cstdio>
#include <string>

#include "bridge_call.h"

int main(int argc, char** argv) {
  using namespace sorvane::sql;
  if (argc != 4) return 2;
  SqlBridge bridge(argv[1], {{kDatabaseUrl, application_migrations()}});
  const std::string label = argv[2];
  const int count = std::stoi(argv[3]);
  const nlohmann::json load = {{"db", kDatabaseUrl}};
  for (int i = 0; i < count; ++i) {
    const std::string document = R"({"writer":")" + label + R"(","save":)" + std::to_string(i) + "}";
    const testing::Outcome steps[] = {
        testing::call(bridge, "load", load),
        testing::call(bridge, "execute",
                      {{"db", kDatabaseUrl},
                       {"query",
                        "INSERT INTO app_settings (key, value) VALUES ($1, $2) "
                        "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
                       {"values", {"application_state", document}}}),
        testing::call(bridge, "close", nlohmann::json::object()),
    };
    for (const auto& step : steps) {
      if (!step.ok) {
        std::fprintf(stderr, "%s save %d: %s\n", label.c_str(), i, step.result.dump().c_str());
        return 1;
      }
    }
  }
  return 0;
}
