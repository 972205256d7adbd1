#include "window_closing.h"

#include "page_channel.h"

namespace sorvane::shell {

namespace {

// A large library's document fits only in the database, and its last write may take seconds;
// a page that never answers (hung, or a database that keeps failing) does not hold the window.
constexpr guint kLongestWaitMs = 30000;
constexpr const char* kClosingKey = "sorvane-closing";

// Runs in the relay's world, where the relay defines the question; a page without the relay
// (not the interface) has nothing to store.
constexpr const char* kAskPage =
    "return typeof window.sorvaneBeforeClose === 'function' ? window.sorvaneBeforeClose() : true;";

struct Closing {
  WebKitWebView* view;
  bool asked = false;
  bool finished = false;
  guint longest_wait = 0;
};

Closing* closing_of(GtkWidget* window) { return static_cast<Closing*>(g_object_get_data(G_OBJECT(window), kClosingKey)); }

void finish(GtkWidget* window) {
  Closing* closing = closing_of(window);
  if (!closing || closing->finished) return;
  closing->finished = true;
  if (closing->longest_wait) g_source_remove(closing->longest_wait);
  gtk_widget_destroy(window);
}

// Each callback holds a reference, so the window outlives whichever of them comes last.
void on_answer(GObject* view, GAsyncResult* result, gpointer data) {
  auto* window = static_cast<GtkWidget*>(data);
  GError* error = nullptr;
  JSCValue* answer = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (answer) g_object_unref(answer);
  if (error) {
    g_printerr("the page did not confirm that its changes are stored: %s\n", error->message);
    g_error_free(error);
  }
  finish(window);
  g_object_unref(window);
}

gboolean on_longest_wait(gpointer data) {
  auto* window = static_cast<GtkWidget*>(data);
  closing_of(window)->longest_wait = 0;
  g_printerr("the page took too long to store its changes\n");
  finish(window);
  return G_SOURCE_REMOVE;
}

void ask_page(GtkWidget* window) {
  Closing* closing = closing_of(window);
  if (!closing || closing->asked) return;
  closing->asked = true;
  closing->longest_wait = g_timeout_add_full(G_PRIORITY_DEFAULT, kLongestWaitMs, on_longest_wait, g_object_ref(window), g_object_unref);
  webkit_web_view_call_async_javascript_function(closing->view, kAskPage, -1, nullptr, kHostScriptWorld, nullptr, nullptr,
                                                 on_answer, g_object_ref(window));
}

}  // namespace

void close_after_storing(GtkWindow* window, WebKitWebView* view) {
  g_object_set_data_full(G_OBJECT(window), kClosingKey, new Closing{view}, [](gpointer data) {
    delete static_cast<Closing*>(data);
  });
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget* window, GdkEvent*, gpointer) -> gboolean {
                     ask_page(window);
                     return TRUE;
                   }),
                   nullptr);
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer window) { ask_page(GTK_WIDGET(window)); }),
                   window);
}

}  // namespace sorvane::shell
