#include "main_window.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app_config.h"
#include "embedded_assets.h"
#include "external_open.h"
#include "folder_copy.h"
#include "navigation_rule.h"
#include "own_files.h"
#include "page_channel.h"
#include "page_scripts.h"
#include "private_origin.h"
#include "window_closing.h"

namespace sorvane::shell {

namespace fs = std::filesystem;

namespace {

void add_page_script(WebKitUserContentManager* content, const char* source) {
  WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

// The confirmation before a deletion must block the page until answered; a GTK dialog does.
// Under automation the driver answers dialogs itself, so the web view's own handling stays.
gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  if (webkit_web_view_is_controlled_by_automation(view)) return FALSE;
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  GtkWidget* question = gtk_message_dialog_new(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view))), GTK_DIALOG_MODAL,
                                               GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, "%s",
                                               webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(question), kProductName);
  const int answer = gtk_dialog_run(GTK_DIALOG(question));
  gtk_widget_destroy(question);
  webkit_script_dialog_confirm_set_confirmed(dialog, answer == GTK_RESPONSE_OK);
  return TRUE;
}

std::string requested_uri(WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  return request ? webkit_uri_request_get_uri(request) : "";
}

bool is_web_address(const std::string& uri) { return uri.starts_with("http://") || uri.starts_with("https://"); }

// A frame's document stays within the private origin; a web link the user follows opens in the
// system browser instead, and every other address is refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string uri = requested_uri(action);
  const bool followed_link = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
                             webkit_navigation_action_is_user_gesture(action);
  switch (facilities::judge_navigation(uri, kPrivateOrigin, followed_link)) {
    case facilities::Navigation::stay:
      return FALSE;
    case facilities::Navigation::open_outside:
      open_externally(uri, static_cast<const HostOptions*>(data)->open_log);
      break;
    case facilities::Navigation::refuse:
      break;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// A new window of the PDF viewer: web addresses go to the system browser, nothing else opens.
GtkWidget* on_viewer_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  const std::string uri = requested_uri(action);
  if (is_web_address(uri)) open_externally(uri, static_cast<const HostOptions*>(data)->open_log);
  return nullptr;
}

// The PDF viewer shows a stored PDF in a window of its own. Its pages get no page scripts and
// no channel to the host: a link in the PDF must not lead a foreign page to the commands.
GtkWidget* create_viewer(WebKitWebView* view, const HostOptions& options) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  GtkWidget* viewer = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", view, "user-content-manager", content,
                                              "settings", settings, "is-controlled-by-automation",
                                              webkit_web_view_is_controlled_by_automation(view), nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  auto* data = const_cast<HostOptions*>(&options);
  g_signal_connect(viewer, "decide-policy", G_CALLBACK(on_decide_policy), data);
  g_signal_connect(viewer, "create", G_CALLBACK(on_viewer_create), data);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 900, 760);
  gtk_window_set_title(GTK_WINDOW(window), kProductName);
  gtk_container_add(GTK_CONTAINER(window), viewer);
  g_signal_connect(viewer, "ready-to-show", G_CALLBACK(+[](WebKitWebView*, gpointer window) {
                     gtk_widget_show_all(GTK_WIDGET(window));
                   }),
                   window);
  g_signal_connect(viewer, "close", G_CALLBACK(+[](WebKitWebView*, gpointer window) {
                     gtk_widget_destroy(GTK_WIDGET(window));
                   }),
                   window);
  return viewer;
}

// Web addresses go to the system browser; an object address (a stored PDF) opens in the viewer.
GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
  const auto& options = *static_cast<const HostOptions*>(data);
  const std::string uri = requested_uri(action);
  if (is_web_address(uri)) {
    open_externally(uri, options.open_log);
    return nullptr;
  }
  if (!uri.starts_with("blob:sorvane://localhost/")) return nullptr;
  return create_viewer(view, options);
}

// A download lands in the download folder under its suggested name; when that folder is
// missing or the name is taken, the user is asked where to put it.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  const auto* download_dir = static_cast<const fs::path*>(data);
  const std::string name = fs::path(suggested ? suggested : "download").filename().string();
  fs::path target = *download_dir / name;
  std::error_code error;
  if (!fs::is_directory(*download_dir, error) || fs::exists(target, error)) {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new("保存", nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name.c_str());
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
    const bool accepted = gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT;
    char* chosen = accepted ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser)) : nullptr;
    g_object_unref(chooser);
    if (!chosen) {
      webkit_download_cancel(download);
      return TRUE;
    }
    target = chosen;
    g_free(chosen);
  }
  char* uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  // The web view's processes write under the program's own umask; a download is the user's file.
  g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload* download, gpointer) {
                     char* path = g_filename_from_uri(webkit_download_get_destination(download), nullptr, nullptr);
                     if (path) chmod(path, user_file_mode());
                     g_free(path);
                   }),
                   nullptr);
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  if (is_folder_copy(download)) return;
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), data);
}

}  // namespace

WebKitWebContext* create_web_context(const HostOptions& options) {
  const std::string data_dir = options.profile_dir.string();
  const std::string cache_dir = options.cache_dir.string();
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_private_origin(context, assets::embedded_assets());
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), new fs::path(options.download_dir));
  return context;
}

MainWindow create_main_window(WebKitWebContext* context, const HostOptions& options,
                              const bridge::CommandBridge& commands) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  add_page_script(content, page_scripts::bridge);
  add_page_script(content, page_scripts::link_handler);
  add_page_script(content, page_scripts::folder_picker);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // A stored PDF opens after it is read from IndexedDB, when the click's activation may be gone.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                            "settings", settings, "is-controlled-by-automation",
                                            options.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  connect_page_channel(content, commands);
  g_object_unref(content);
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), const_cast<HostOptions*>(&options));
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), const_cast<HostOptions*>(&options));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window, "main");
  gtk_window_set_title(GTK_WINDOW(window), kProductName);
  gtk_window_set_default_size(GTK_WINDOW(window), kInitialWidth, kInitialHeight);
  GdkGeometry limits{};
  limits.min_width = kMinimumWidth;
  limits.min_height = kMinimumHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
  gtk_window_set_icon_name(GTK_WINDOW(window), kIdentifier);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // A page or a driver closing the view closes the window too, and so ends the program.
  close_after_storing(GTK_WINDOW(window), view);

  if (options.report_load) {
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                       static bool reported = false;
                       if (event != WEBKIT_LOAD_FINISHED || reported) return;
                       reported = true;
                       std::printf("loaded\n");
                       std::fflush(stdout);
                     }),
                     nullptr);
  }
  webkit_web_view_load_uri(view, options.start_page.c_str());
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(GTK_WIDGET(view));
  return {GTK_WINDOW(window), view};
}

}  // namespace sorvane::shell
