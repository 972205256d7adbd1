#include "desktop_proxy/desktop_proxy.h"

#include <gio/gio.h>

#include <vector>

#include "desktop_proxy/proxy_answer.h"

namespace sorvane::desktop_proxy {

http::ProxyChoice desktop_proxy_choice() {
  // GLib keeps its default resolver for the life of the process.
  GProxyResolver* resolver = g_proxy_resolver_get_default();
  return [resolver](const std::string& url) -> std::optional<std::string> {
    GError* error = nullptr;
    gchar** answers = g_proxy_resolver_lookup(resolver, url.c_str(), nullptr, &error);
    if (answers == nullptr) {
      // A PAC file that cannot be fetched or run: go on as if the desktop named no proxy.
      g_clear_error(&error);
      return std::nullopt;
    }
    std::vector<std::string> listed(answers, answers + g_strv_length(answers));
    g_strfreev(answers);
    return curl_proxy_from(listed);
  };
}

}  // namespace sorvane::desktop_proxy
