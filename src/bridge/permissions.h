#pragma once

#include <set>
#include <string>

namespace sorvane::bridge {

// The facility commands that the window "main" may call.
std::set<std::string> main_window_permissions();

}  // namespace sorvane::bridge
