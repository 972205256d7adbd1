#pragma once

#include <webkit2/webkit2.h>

#include "command_bridge.h"

namespace sorvane::shell {

// Scripts of the pages run in the default world; this one holds only the host's relay.
constexpr const char* kHostScriptWorld = "sorvane-host";

// Carries the calls of the interface's top document to the command bridge and the answers
// back, on the GTK thread. The channel and its relay script live in a script world of their
// own in the top frame, so neither subframes nor the pages' own scripts reach the channel.
void connect_page_channel(WebKitUserContentManager* content, const bridge::CommandBridge& commands);

}  // namespace sorvane::shell
