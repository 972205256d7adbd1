#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "invocation.h"

namespace sorvane::bridge {

// A facility command: "plugin:<facility>|<command>".
using FacilityHandler = std::function<void(Invocation invocation)>;
// The program's own commands; returns false for a name it does not know.
using OwnCommands = std::function<bool(Invocation& invocation)>;

// Decides who may call what: only pages of the private origin call anything; facility
// commands must be on the window's permission list; everything else goes to the program's
// own dispatcher.
class CommandBridge {
 public:
  CommandBridge(std::string private_origin, std::set<std::string> permission_list, OwnCommands own_commands);

  void register_facility(std::string command, FacilityHandler handler);

  // page_url: the address of the page that sent the call.
  void invoke(std::string_view page_url, Invocation invocation) const;

 private:
  bool from_private_origin(std::string_view page_url) const;

  std::string private_origin_;
  std::set<std::string> permission_list_;
  OwnCommands own_commands_;
  std::map<std::string, FacilityHandler, std::less<>> facilities_;
};

}  // namespace sorvane::bridge
