#pragma once

#include "http/client.h"

namespace sorvane::desktop_proxy {

// Asks GLib's default proxy resolver for each URL: GNOME's or KDE's settings, a PAC file, or,
// where the desktop has none, the http_proxy, https_proxy and no_proxy variables. Where it
// names no proxy, libcurl still reads the environment, so those variables keep working even
// where the desktop's resolver ignores them. Blocking (a PAC file may be fetched) and
// thread-safe.
http::ProxyChoice desktop_proxy_choice();

}  // namespace sorvane::desktop_proxy
