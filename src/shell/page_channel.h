#pragma once

#include <webkit2/webkit2.h>

#include "command_bridge.h"

namespace sorvane::shell {

// Carries the page's calls to the command bridge and its answers back, on the GTK thread.
void connect_page_channel(WebKitWebView* view, WebKitUserContentManager* content, const bridge::CommandBridge& commands);

}  // namespace sorvane::shell
