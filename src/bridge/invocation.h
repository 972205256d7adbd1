#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "resolver.h"

namespace sorvane::bridge {

// One call from the page: owned by whoever handles it, answered once through the resolver.
struct Invocation {
  std::string command;
  nlohmann::json args;
  Resolver resolver;
};

}  // namespace sorvane::bridge
