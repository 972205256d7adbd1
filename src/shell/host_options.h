#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app_config.h"
#include "proxy/route_proxy.h"

namespace sorvane::shell {

// Everything that differs between the installed program and the test host.
struct HostOptions {
  std::filesystem::path config_dir;   // the database file lives here
  std::filesystem::path profile_dir;  // the web view's local storage and IndexedDB
  std::filesystem::path cache_dir;    // the web view's cache, which may be cleared at will
  std::filesystem::path download_dir;
  proxy::Upstreams upstreams;
  bool automation = false;                            // WebDriver may drive the window
  std::optional<std::filesystem::path> folder_choice;  // answers the folder chooser without a dialog
  std::optional<std::filesystem::path> open_log;       // records addresses instead of opening them
  std::string start_page = kStartPage;
  bool report_load = false;                            // prints the time of the first finished load
  proxy::TestRoutes test_routes;                       // connect-to routes and the page reader's loopback ports
};

// The per-user folders of the installed program, from the desktop's base directories.
HostOptions installed_options();

// The name the program registers on the session bus: one program per library, so a second launch on
// the same folders shows the first one's window instead of becoming a second writer. The installed
// folders take the application id itself, any other folders (the test host's) a name of their own.
std::string application_id(const HostOptions& options);

}  // namespace sorvane::shell
