#include "host_options.h"

#include <glib.h>

#include "app_config.h"

namespace sorvane::shell {

HostOptions installed_options() {
  HostOptions options;
  options.config_dir = std::filesystem::path(g_get_user_config_dir()) / kIdentifier;
  options.profile_dir = std::filesystem::path(g_get_user_data_dir()) / kIdentifier;
  options.cache_dir = std::filesystem::path(g_get_user_cache_dir()) / kIdentifier;
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  options.download_dir = downloads ? std::filesystem::path(downloads) : std::filesystem::path(g_get_home_dir()) / "Downloads";
  options.upstreams = proxy::Upstreams::production();
  return options;
}

namespace {

// Two spellings of one folder name the same library.
std::string folder_key(const std::filesystem::path& folder) {
  std::error_code error;
  const auto resolved = std::filesystem::weakly_canonical(folder, error);
  return (error ? std::filesystem::absolute(folder, error) : resolved).string();
}

}  // namespace

std::string application_id(const HostOptions& options) {
  const HostOptions installed = installed_options();
  const std::string folders = folder_key(options.config_dir) + '\n' + folder_key(options.profile_dir);
  if (folders == folder_key(installed.config_dir) + '\n' + folder_key(installed.profile_dir)) return kIdentifier;
  gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, folders.c_str(), -1);
  // A name's elements may not begin with a digit.
  const std::string id = std::string(kIdentifier) + ".folders_" + std::string(digest, 32);
  g_free(digest);
  return id;
}

}  // namespace sorvane::shell
