#include "dispatcher.h"

#include <cstring>
#include <exception>
#include <memory>

namespace sorvane::bridge {

namespace {

constexpr std::string_view kApiGet = "api_get";

bool names_equal(std::string_view name, std::string_view expected) {
  return name.size() == expected.size() && std::memcmp(name.data(), expected.data(), name.size()) == 0;
}

void run_api_get(Invocation& invocation, const ApiGet& api_get) {
  const auto path = invocation.args.is_object() ? invocation.args.find("path") : invocation.args.end();
  if (!invocation.args.is_object() || path == invocation.args.end() || !path->is_string()) {
    invocation.resolver.reject("invalid args `path` for command `api_get`: a text is required");
    return;
  }
  try {
    invocation.resolver.resolve_json(api_get(path->get_ref<const std::string&>()));
  } catch (const std::exception& error) {
    invocation.resolver.reject(std::string("api_get failed: ") + error.what());
  }
}

}  // namespace

bool dispatch_command(Invocation& invocation, AsyncRuntime& runtime, const ApiGet& api_get) {
  if (!names_equal(invocation.command, kApiGet)) return false;
  // The runtime's tasks must be copyable; the invocation is not, so it travels behind a pointer.
  auto call = std::make_shared<Invocation>(std::move(invocation));
  runtime.spawn([call, api_get] { run_api_get(*call, api_get); });
  return true;
}

}  // namespace sorvane::bridge
