#include "run_app.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <malloc.h>
#include <pthread.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "app_config.h"
#include "async_runtime.h"
#include "command_bridge.h"
#include "desktop_proxy/desktop_proxy.h"
#include "dispatcher.h"
#include "embedded_assets.h"
#include "facilities.h"
#include "main_window.h"
#include "own_files.h"
#include "own_folder.h"
#include "permissions.h"
#include "proxy/route_proxy.h"
#include "window_closing.h"

namespace sorvane::shell {

namespace {

int startup_failure(const std::string& description) {
  std::cerr << kStartupFailure << ": " << description << std::endl;
  return kExitStartupFailure;
}

// Runs `build` on a thread of its own with an 8 MiB stack and waits for it.
void run_on_context_thread(const std::function<void()>& build) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 8u << 20);
  struct Work {
    const std::function<void()>* build;
    std::exception_ptr failure;
  } work{&build, nullptr};
  pthread_t thread;
  const int started = pthread_create(
      &thread, &attributes,
      [](void* data) -> void* {
        auto* w = static_cast<Work*>(data);
        try {
          (*w->build)();
        } catch (...) {
          w->failure = std::current_exception();
        }
        return nullptr;
      },
      &work);
  pthread_attr_destroy(&attributes);
  if (started != 0) throw std::runtime_error(std::string("unable to create thread with 8MiB stack: ") + std::strerror(started));
  pthread_join(thread, nullptr);
  if (work.failure) std::rethrow_exception(work.failure);
}

struct Host {
  HostOptions options;
  bridge::AsyncRuntime runtime;
  proxy::RouteProxy proxy;
  std::unique_ptr<bridge::CommandBridge> commands;
  std::shared_ptr<Facilities> facilities;
  GtkApplication* application = nullptr;
  WebKitWebContext* context = nullptr;
  MainWindow main{};
  explicit Host(const HostOptions& host_options)
      : options(host_options),
        proxy(host_options.upstreams, {}, host_options.test_routes, desktop_proxy::desktop_proxy_choice()) {}
};

// Creates the window "main" once, when the loop starts or when a driver asks for it first.
WebKitWebView* ensure_main_window(Host& host) {
  if (!host.main.view) {
    host.main = create_main_window(host.context, host.options, *host.commands);
    if (!host.main.window || !host.main.view) {
      std::cerr << "Failed to setup app: the window or its web view could not be created" << std::endl;
      std::exit(kExitStartupFailure);
    }
    // The program ends with its main window; the PDF viewer's windows do not hold it.
    gtk_application_add_window(host.application, host.main.window);
  }
  return host.main.view;
}

// A second launch on the same folders activates this program, which shows its window.
void on_activate(GApplication*, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  ensure_main_window(host);
  gtk_window_present(host.main.window);
}

// Logout, shutdown and Ctrl+C end the program as closing its window does: the page first stores
// its last change. Before the window exists there is nothing to store.
gboolean on_end_signal(gpointer data) {
  auto& host = *static_cast<Host*>(data);
  if (host.main.window) {
    close_for_system(host.main.window);
  } else {
    g_application_quit(G_APPLICATION(host.application));
  }
  return G_SOURCE_CONTINUE;
}

// The test host lets WebDriver take over the main view.
void allow_automation(Host& host) {
  webkit_web_context_set_automation_allowed(host.context, TRUE);
  g_signal_connect(host.context, "automation-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                     WebKitApplicationInfo* info = webkit_application_info_new();
                     webkit_application_info_set_name(info, "sorvane");
                     webkit_application_info_set_version(info, 0, 2, 0);
                     webkit_automation_session_set_application_info(session, info);
                     webkit_application_info_unref(info);
                     g_signal_connect(session, "create-web-view",
                                      G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                                        return ensure_main_window(*static_cast<Host*>(data));
                                      }),
                                      data);
                   }),
                   &host);
}

}  // namespace

int run_app(const HostOptions& options) {
  keep_own_files_private();
  // A peer closing a connection mid-write must end that request, not the program.
  std::signal(SIGPIPE, SIG_IGN);
  // A saved library crosses the bridge as texts of many megabytes, parsed and answered on several
  // threads. Left to itself the allocator raises its mapping threshold after the first such text
  // is freed and then keeps every later one in its arenas for good; a fixed threshold hands each
  // large buffer back to the system when it is freed.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  if (!gtk_init_check(nullptr, nullptr)) return startup_failure("cannot open the display");
  GtkApplication* application = gtk_application_new(application_id(options).c_str(), G_APPLICATION_DEFAULT_FLAGS);
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(application), nullptr, &error)) {
    const std::string reason = error->message;
    g_error_free(error);
    return startup_failure(reason);
  }
  // Another program already keeps this library: it is asked to show its window, and this one ends
  // before it could write anything.
  if (g_application_get_is_remote(G_APPLICATION(application))) return g_application_run(G_APPLICATION(application), 0, nullptr);

  // The host lives as long as the process: tasks still running at exit end with it.
  Host* host = nullptr;
  try {
    for (const auto& own : {options.config_dir, options.profile_dir, options.cache_dir}) folders::make_own_folder(own);
    host = new Host(options);
    host->application = application;
    const bridge::ApiGet api_get = [host](std::string_view path) { return host->proxy.api_get(path).to_json(); };
    host->commands = std::make_unique<bridge::CommandBridge>(
        kPrivateOrigin, bridge::main_window_permissions(),
        [host, api_get](bridge::Invocation& invocation) { return bridge::dispatch_command(invocation, host->runtime, api_get); });
    host->facilities = register_facilities(*host->commands, host->runtime, host->options,
                                           [host] { return host->main; });
  } catch (const std::exception& error) {
    return startup_failure(error.what());
  }

  try {
    run_on_context_thread([] {
      if (!assets::embedded_assets().find("/index.html")) throw std::runtime_error("the interface is missing from the executable");
    });
  } catch (const std::exception& error) {
    std::cerr << error.what() << std::endl;
    std::cerr << "the application context failed during creation" << std::endl;
    return kExitStartupFailure;
  }

  try {
    host->context = create_web_context(host->options);
  } catch (const std::exception& error) {
    return startup_failure(error.what());
  }
  if (options.automation) allow_automation(*host);

  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, on_end_signal, host);
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), host);
  g_application_run(G_APPLICATION(application), 0, nullptr);
  return 0;
}

}  // namespace sorvane::shell
