#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace sorvane::shell {

// Closing the window (its close button, or the page or a driver closing the view) first asks the
// interface to store its last change, and destroys the window once it has, or after a long wait.
// The interface may answer that the user chose to keep the window open; a later close asks again.
void close_after_storing(GtkWindow* window, WebKitWebView* view);

// The same close asked for by the system (a signal at logout or shutdown): the interface stores its
// last change without asking the user anything, within the same longest wait.
void close_for_system(GtkWindow* window);

}  // namespace sorvane::shell
