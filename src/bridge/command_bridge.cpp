#include "command_bridge.h"

namespace sorvane::bridge {

CommandBridge::CommandBridge(std::string private_origin, std::set<std::string> permission_list,
                             OwnCommands own_commands)
    : private_origin_(std::move(private_origin)),
      permission_list_(std::move(permission_list)),
      own_commands_(std::move(own_commands)) {}

void CommandBridge::register_facility(std::string command, FacilityHandler handler) {
  facilities_.insert_or_assign(std::move(command), std::move(handler));
}

bool CommandBridge::from_private_origin(std::string_view page_url) const {
  // The origin must be followed by the path, so "sorvane://localhost.evil/" never passes.
  return page_url.size() > private_origin_.size() && page_url.starts_with(private_origin_) &&
         page_url[private_origin_.size()] == '/';
}

void CommandBridge::invoke(std::string_view page_url, Invocation invocation) const {
  if (!from_private_origin(page_url)) {
    invocation.resolver.reject("command " + invocation.command + " is not allowed from this page");
    return;
  }
  if (invocation.command.starts_with("plugin:")) {
    if (!permission_list_.contains(invocation.command)) {
      invocation.resolver.reject(invocation.command + " not allowed by the permission list");
      return;
    }
    const auto facility = facilities_.find(invocation.command);
    if (facility == facilities_.end()) {
      invocation.resolver.reject("Command " + invocation.command + " not found");
      return;
    }
    facility->second(std::move(invocation));
    return;
  }
  if (!own_commands_(invocation)) {
    invocation.resolver.reject("Command " + invocation.command + " not found");
  }
}

}  // namespace sorvane::bridge
