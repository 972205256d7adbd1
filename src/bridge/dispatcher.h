#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "async_runtime.h"
#include "invocation.h"

namespace sorvane::bridge {

// The route proxy: takes an "/api/…" path and returns the JSON text of its answer record.
// Blocking; runs on the runtime's workers only.
using ApiGet = std::function<std::string(std::string_view path)>;

// Routes the program's own commands. Runs on the event-loop thread and never waits:
// "api_get" moves the invocation into a task and returns true; any other name leaves the
// invocation untouched and returns false, for the bridge to reject.
bool dispatch_command(Invocation& invocation, AsyncRuntime& runtime, const ApiGet& api_get);

}  // namespace sorvane::bridge
