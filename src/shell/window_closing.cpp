#include "window_closing.h"

#include "page_channel.h"

namespace sorvane::shell {

namespace {

// A large library's document fits only in the database, and its last write may take seconds;
// a page that never answers (hung, or a database that keeps failing) does not hold the window.
constexpr guint kLongestWaitMs = 30000;
constexpr const char* kClosingKey = "sorvane-closing";

// Run in the relay's world, where the relay defines the question; a page without the relay
// (not the interface) has nothing to store. A truth value cannot travel as an argument.
constexpr const char* kAskForUser =
    "return typeof window.sorvaneBeforeClose === 'function' ? window.sorvaneBeforeClose(true) : true;";
constexpr const char* kAskForSystem =
    "return typeof window.sorvaneBeforeClose === 'function' ? window.sorvaneBeforeClose(false) : true;";

enum class Asker { nobody, user, system };

struct Closing {
  WebKitWebView* view;
  Asker asking = Asker::nobody;
  unsigned question = 0;  // counts the questions; only the answer to the latest one counts
  bool finished = false;
  guint longest_wait = 0;
};

struct Question {
  GtkWidget* window;  // a reference, so the window outlives whichever callback comes last
  unsigned number;
};

Closing* closing_of(GtkWidget* window) { return static_cast<Closing*>(g_object_get_data(G_OBJECT(window), kClosingKey)); }

void stop_longest_wait(Closing& closing) {
  if (closing.longest_wait) g_source_remove(closing.longest_wait);
  closing.longest_wait = 0;
}

void finish(GtkWidget* window) {
  Closing* closing = closing_of(window);
  if (!closing || closing->finished) return;
  closing->finished = true;
  stop_longest_wait(*closing);
  gtk_widget_destroy(window);
}

bool keeps_window_open(JSCValue* answer) { return answer && jsc_value_is_boolean(answer) && !jsc_value_to_boolean(answer); }

void on_answer(GObject* view, GAsyncResult* result, gpointer data) {
  auto* question = static_cast<Question*>(data);
  GtkWidget* window = question->window;
  const unsigned number = question->number;
  delete question;
  GError* error = nullptr;
  JSCValue* answer = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  const bool keep_open = keeps_window_open(answer);
  if (answer) g_object_unref(answer);
  Closing* closing = closing_of(window);
  if (closing && !closing->finished && number == closing->question) {
    if (error) g_printerr("the page did not confirm that its changes are stored: %s\n", error->message);
    // The system's close ends the program whatever the page answers: nobody is there to keep it.
    if (keep_open && !error && closing->asking == Asker::user) {
      closing->asking = Asker::nobody;
      stop_longest_wait(*closing);
    } else {
      finish(window);
    }
  }
  if (error) g_error_free(error);
  g_object_unref(window);
}

// The page's question to the user (a modal dialog over the window) holds a close the user asked for.
bool user_is_asked(GtkWidget* window) {
  GList* toplevels = gtk_window_list_toplevels();
  bool asked = false;
  for (GList* each = toplevels; each && !asked; each = each->next) {
    auto* other = GTK_WINDOW(each->data);
    asked = gtk_window_get_transient_for(other) == GTK_WINDOW(window) && gtk_window_get_modal(other) &&
            gtk_widget_get_visible(GTK_WIDGET(other));
  }
  g_list_free(toplevels);
  return asked;
}

gboolean on_longest_wait(gpointer data) {
  auto* window = static_cast<GtkWidget*>(data);
  Closing* closing = closing_of(window);
  if (closing->asking == Asker::user && user_is_asked(window)) return G_SOURCE_CONTINUE;
  closing->longest_wait = 0;
  g_printerr("the page took too long to store its changes\n");
  finish(window);
  return G_SOURCE_REMOVE;
}

// A question already out is not asked again, except that the system's close takes over from the
// user's: the page then stores without waiting for an answer from the user.
void ask_page(GtkWidget* window, Asker asker) {
  Closing* closing = closing_of(window);
  if (!closing || closing->finished || closing->asking == Asker::system || closing->asking == asker) return;
  closing->asking = asker;
  const unsigned number = ++closing->question;
  stop_longest_wait(*closing);
  closing->longest_wait = g_timeout_add_full(G_PRIORITY_DEFAULT, kLongestWaitMs, on_longest_wait, g_object_ref(window), g_object_unref);
  webkit_web_view_call_async_javascript_function(closing->view, asker == Asker::user ? kAskForUser : kAskForSystem, -1, nullptr,
                                                 kHostScriptWorld, nullptr, nullptr, on_answer,
                                                 new Question{GTK_WIDGET(g_object_ref(window)), number});
}

}  // namespace

void close_after_storing(GtkWindow* window, WebKitWebView* view) {
  g_object_set_data_full(G_OBJECT(window), kClosingKey, new Closing{view}, [](gpointer data) {
    delete static_cast<Closing*>(data);
  });
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget* window, GdkEvent*, gpointer) -> gboolean {
                     ask_page(window, Asker::user);
                     return TRUE;
                   }),
                   nullptr);
  g_signal_connect(view, "close",
                   G_CALLBACK(+[](WebKitWebView*, gpointer window) { ask_page(GTK_WIDGET(window), Asker::user); }), window);
}

void close_for_system(GtkWindow* window) { ask_page(GTK_WIDGET(window), Asker::system); }

}  // namespace sorvane::shell
