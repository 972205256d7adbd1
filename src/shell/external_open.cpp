#include "external_open.h"

#include <gio/gio.h>

#include <fstream>

#include "own_files.h"

namespace sorvane::shell {

std::string open_externally(const std::string& address, const std::optional<std::filesystem::path>& open_log) {
  if (open_log) {
    std::ofstream log(*open_log, std::ios::app);
    log << address << '\n';
    return log ? "" : "cannot write the open log";
  }
  GError* error = nullptr;
  const UserUmask users_own;  // the program opened starts with the user's umask, not ours
  if (g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) return "";
  std::string message = error ? error->message : "cannot open the address";
  g_clear_error(&error);
  return message;
}

}  // namespace sorvane::shell
