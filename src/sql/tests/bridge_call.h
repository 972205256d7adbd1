#pragma once

#include <future>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sql_bridge.h"

namespace sorvane::sql::testing {

struct Outcome {
  bool ok;
  nlohmann::json result;
};

// Sends one command and waits for its reply.
inline Outcome call(SqlBridge& bridge, std::string_view command, const nlohmann::json& args) {
  auto promise = std::make_shared<std::promise<Outcome>>();
  auto future = promise->get_future();
  bridge.handle(command, args, [promise](bool ok, nlohmann::json result) {
    promise->set_value({ok, std::move(result)});  // a second reply would throw here
  });
  return future.get();
}

}  // namespace sorvane::sql::testing
