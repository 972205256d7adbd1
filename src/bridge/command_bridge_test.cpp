#include "command_bridge.h"

#include <gtest/gtest.h>

#include "permissions.h"
#include "test_calls.h"

namespace sorvane::bridge {
namespace {

using testing::AnswerLog;

constexpr const char* kPage = "sorvane://localhost/index.html";

struct BridgeFixture {
  std::vector<std::string> own_calls;
  std::vector<std::string> facility_calls;
  CommandBridge bridge{"sorvane://localhost", main_window_permissions(), [this](Invocation& invocation) {
                         if (invocation.command != "api_get") return false;
                         own_calls.push_back(invocation.command);
                         invocation.resolver.resolve_json("\"own\"");
                         return true;
                       }};
  BridgeFixture() {
    bridge.register_facility("plugin:sql|load", [this](Invocation invocation) {
      facility_calls.push_back(invocation.command);
      invocation.resolver.resolve_json("\"sqlite:sorvane.db\"");
    });
  }
};

TEST(CommandBridge, RoutesFacilityAndOwnCommands) {
  BridgeFixture fixture;
  AnswerLog log;
  fixture.bridge.invoke(kPage, {"plugin:sql|load", {{"db", "sqlite:sorvane.db"}}, log.resolver_for("load")});
  fixture.bridge.invoke(kPage, {"api_get", {{"path", "/api/x"}}, log.resolver_for("api")});
  const auto answers = log.wait_for(2);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].outcome.payload, "\"sqlite:sorvane.db\"");
  EXPECT_EQ(answers[1].outcome.payload, "\"own\"");
}

TEST(CommandBridge, RefusalsNameTheReason) {
  struct Case {
    std::string page, command, expected;
  };
  const std::vector<Case> cases = {
      {kPage, "API_GET", "Command API_GET not found"},
      {kPage, "plugin:fs|write_file", "plugin:fs|write_file not allowed by the permission list"},
      {kPage, "plugin:shell|execute", "plugin:shell|execute not allowed by the permission list"},
      {kPage, "plugin:sql|execute", "Command plugin:sql|execute not found"},  // listed, not registered here
      {"https://example.com/", "api_get", "command api_get is not allowed from this page"},
      {"sorvane://localhost.evil.example/", "plugin:sql|load", "command plugin:sql|load is not allowed from this page"},
      {"sorvane://localhost", "api_get", "command api_get is not allowed from this page"},
      {"", "api_get", "command api_get is not allowed from this page"},
  };
  for (const Case& c : cases) {
    BridgeFixture fixture;
    AnswerLog log;
    fixture.bridge.invoke(c.page, {c.command, nlohmann::json::object(), log.resolver_for(c.command)});
    const auto answers = log.wait_for(1);
    ASSERT_EQ(answers.size(), 1u) << c.command;
    EXPECT_FALSE(answers[0].outcome.ok) << c.command;
    EXPECT_EQ(answers[0].outcome.payload, c.expected);
    EXPECT_TRUE(fixture.own_calls.empty());
    EXPECT_TRUE(fixture.facility_calls.empty());
  }
}

TEST(Permissions, MainWindowListsOnlyTheFacilitiesTheShellOffers) {
  const auto list = main_window_permissions();
  for (const char* command : {"plugin:sql|load", "plugin:sql|execute", "plugin:sql|select", "plugin:sql|close",
                              "plugin:shell|open", "plugin:fs|read_text_file_lines_next", "plugin:dialog|save"}) {
    EXPECT_TRUE(list.contains(command)) << command;
  }
  for (const std::string& command : list) EXPECT_TRUE(command.starts_with("plugin:")) << command;
  EXPECT_FALSE(list.contains("api_get")) << "the program's own command is not governed by the list";
}

}  // namespace
}  // namespace sorvane::bridge
