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

}  // namespace sorvane::shell
