#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "command_bridge.h"
#include "host_options.h"

namespace sorvane::shell {

struct MainWindow {
  GtkWindow* window;
  WebKitWebView* view;
};

// The web context: the persistent profile, the private origin and downloads.
WebKitWebContext* create_web_context(const HostOptions& options);

// Creates the window "main" with its web view, the page scripts and the page channel, and
// starts loading the interface.
MainWindow create_main_window(WebKitWebContext* context, const HostOptions& options,
                              const bridge::CommandBridge& commands);

}  // namespace sorvane::shell
