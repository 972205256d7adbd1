#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace sorvane::shell {

// Closing the window (its close button, or the page or a driver closing the view) first asks the
// interface to store its last change, and destroys the window once it has, or after a long wait.
void close_after_storing(GtkWindow* window, WebKitWebView* view);

}  // namespace sorvane::shell
