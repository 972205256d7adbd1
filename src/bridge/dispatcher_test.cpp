#include "dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "test_calls.h"

namespace sorvane::bridge {
namespace {

using namespace std::chrono_literals;
using testing::AnswerLog;

// Answers after a delay named in the path ("/api/slow" waits), so tests control the finish order.
std::string fake_proxy(std::string_view path) {
  if (path == "/api/slow") std::this_thread::sleep_for(300ms);
  return R"({"status":404,"contentType":"text/plain; charset=utf-8","body":"unknown API route"})";
}

TEST(DispatchCommand, UnknownNamesAreGivenBackAndStartNoTask) {
  AsyncRuntime runtime;
  std::atomic<int> calls = 0;
  const ApiGet counting = [&](std::string_view) {
    ++calls;
    return std::string("{}");
  };
  for (const std::string name : {"API_GET", "api_get ", "api", "", "api_get\n", "Api_get", "plugin:sql|load"}) {
    AnswerLog log;
    Invocation invocation{name, {{"path", "/api/ndl"}}, log.resolver_for(name)};
    EXPECT_FALSE(dispatch_command(invocation, runtime, counting)) << name;
    EXPECT_FALSE(invocation.resolver.answered()) << "the bridge answers unknown names, not the dispatcher";
  }
  EXPECT_EQ(runtime.worker_count(), 0u);
  EXPECT_EQ(calls.load(), 0);
}

TEST(DispatchCommand, ApiGetRunsAsATaskAndAnswersWithTheProxyRecord) {
  AsyncRuntime runtime;
  AnswerLog log;
  const auto caller = std::this_thread::get_id();
  std::thread::id worker;
  const ApiGet proxy = [&](std::string_view path) {
    worker = std::this_thread::get_id();
    return fake_proxy(path);
  };
  Invocation invocation{"api_get", {{"path", "/api/unknown"}}, log.resolver_for("ping")};
  EXPECT_TRUE(dispatch_command(invocation, runtime, proxy));
  const auto answers = log.wait_for(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].outcome.ok);
  EXPECT_EQ(answers[0].outcome.payload, fake_proxy("/api/unknown"));
  EXPECT_NE(worker, caller);
}

TEST(DispatchCommand, CallsAnswerInTheOrderTheyFinish) {
  AsyncRuntime runtime;
  AnswerLog log;
  Invocation slow{"api_get", {{"path", "/api/slow"}}, log.resolver_for("slow")};
  Invocation quick{"api_get", {{"path", "/api/quick"}}, log.resolver_for("quick")};
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(dispatch_command(slow, runtime, fake_proxy));
  ASSERT_TRUE(dispatch_command(quick, runtime, fake_proxy));
  const auto dispatched = std::chrono::steady_clock::now();
  EXPECT_LT(dispatched - started, 100ms) << "dispatching must not wait for the look-up";
  const auto answers = log.wait_for(2);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].label, "quick");
  EXPECT_EQ(answers[1].label, "slow");
}

TEST(DispatchCommand, MissingOrUnusablePathIsRejectedInsideTheTask) {
  AsyncRuntime runtime;
  AnswerLog log;
  const std::vector<nlohmann::json> bad = {nlohmann::json::object(), {{"path", 42}}, {{"path", nullptr}},
                                           nlohmann::json::array({"/api/ndl"}), {{"Path", "/api/ndl"}}};
  for (std::size_t i = 0; i < bad.size(); ++i) {
    Invocation invocation{"api_get", bad[i], log.resolver_for(std::to_string(i))};
    EXPECT_TRUE(dispatch_command(invocation, runtime, fake_proxy));
  }
  const auto answers = log.wait_for(bad.size());
  ASSERT_EQ(answers.size(), bad.size());
  for (const auto& answer : answers) {
    EXPECT_FALSE(answer.outcome.ok);
    EXPECT_NE(answer.outcome.payload.find("path"), std::string::npos);
  }
}

TEST(DispatchCommand, ManySlowCallsRunAtOnce) {
  AsyncRuntime runtime;
  AnswerLog log;
  const int count = 20;
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    Invocation invocation{"api_get", {{"path", "/api/slow"}}, log.resolver_for(std::to_string(i))};
    ASSERT_TRUE(dispatch_command(invocation, runtime, fake_proxy));
  }
  ASSERT_EQ(log.wait_for(count, 10s).size(), static_cast<std::size_t>(count));
  // Twenty 300 ms calls one after another would take 6 s; side by side they take about one call.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

TEST(Resolver, AnswersOnceAndRejectsWhenDropped) {
  AnswerLog log;
  {
    Resolver resolver = log.resolver_for("twice");
    resolver.resolve_json("1");
    resolver.reject("ignored");
  }
  { Resolver dropped = log.resolver_for("dropped"); }
  const auto answers = log.wait_for(2);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_TRUE(answers[0].outcome.ok);
  EXPECT_EQ(answers[0].outcome.payload, "1");
  EXPECT_EQ(answers[1].label, "dropped");
  EXPECT_FALSE(answers[1].outcome.ok);
}

}  // namespace
}  // namespace sorvane::bridge
