#include "desktop_proxy/desktop_proxy.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "proxy/route_proxy.h"
#include "testing/loopback_server.h"
#include "testing/scoped_environment.h"

namespace sorvane::desktop_proxy {
namespace {

using testing::LoopbackServer;
using testing::Reply;
using testing::Request;

Reply echo_target(const Request& request) { return testing::with_content_type("text/plain", request.target); }

// The desktop's proxy settings as GNOME keeps them, in the memory backend of this test run.
class DesktopSettings {
 public:
  DesktopSettings()
      : proxy_(g_settings_new("org.gnome.system.proxy")), http_(g_settings_new("org.gnome.system.proxy.http")) {}
  ~DesktopSettings() {
    g_settings_reset(proxy_, "mode");
    g_settings_reset(proxy_, "ignore-hosts");
    g_settings_reset(http_, "host");
    g_settings_reset(http_, "port");
    g_object_unref(http_);
    g_object_unref(proxy_);
  }
  DesktopSettings(const DesktopSettings&) = delete;
  DesktopSettings& operator=(const DesktopSettings&) = delete;

  void manual_http_proxy(const LoopbackServer& proxy, bool ignore_nothing) {
    g_settings_set_string(http_, "host", "127.0.0.1");
    g_settings_set_int(http_, "port", proxy.port());
    // GNOME's own list leaves out localhost and 127.0.0.0/8; some cases reach this machine directly.
    if (ignore_nothing) g_settings_set_strv(proxy_, "ignore-hosts", nullptr);
    g_settings_set_string(proxy_, "mode", "manual");
  }

 private:
  GSettings* proxy_;
  GSettings* http_;
};

class DesktopProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    GSettingsSchema* schema =
        g_settings_schema_source_lookup(g_settings_schema_source_get_default(), "org.gnome.system.proxy", TRUE);
    ASSERT_NE(schema, nullptr) << "the desktop's proxy schema is missing (Debian package gsettings-desktop-schemas)";
    g_settings_schema_unref(schema);
    ASSERT_STREQ(G_OBJECT_TYPE_NAME(g_proxy_resolver_get_default()), "GProxyResolverGnome")
        << "GIO's resolver of the desktop's settings is missing (Debian package glib-networking)";
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy"}) environment_.clear(name);
  }

  testing::ScopedEnvironment environment_;
};

proxy::Upstreams catalogue_at(const std::string& origin) { return proxy::Upstreams{origin, origin, origin, origin}; }

TEST_F(DesktopProxy, CatalogueLookUpsGoWhereTheDesktopsSettingsSay) {
  LoopbackServer proxy(echo_target);
  LoopbackServer catalogue(echo_target);
  struct Case {
    const char* name;
    bool manual, ignore_nothing, environment_proxy;
    std::string upstream;
    bool through_proxy;
  };
  const Case cases[] = {
      // Only the proxy knows this name: an answer from it shows the request went there.
      {"manual proxy", true, true, false, "http://catalogue.example", true},
      {"manual proxy, the host in GNOME's ignore list", true, false, false, catalogue.origin(), false},
      {"no proxy set", false, false, false, catalogue.origin(), false},
      {"no proxy set, the environment's variable", false, false, true, catalogue.origin(), true},
  };
  for (const Case& c : cases) {
    DesktopSettings settings;
    if (c.manual) settings.manual_http_proxy(proxy, c.ignore_nothing);
    testing::ScopedEnvironment environment;
    if (c.environment_proxy) environment.set("http_proxy", proxy.origin());
    const std::size_t proxied_before = proxy.requests().size(), direct_before = catalogue.requests().size();

    proxy::RouteProxy route_proxy(catalogue_at(c.upstream), {}, {}, desktop_proxy_choice());
    proxy::ApiResponse response = route_proxy.api_get("/api/crossref?doi=10.1000/abc");
    EXPECT_EQ(response.status, 200) << c.name << ": " << response.body;
    const std::string target = c.upstream + "/works/10.1000%2Fabc";
    EXPECT_EQ(response.body, c.through_proxy ? target : "/works/10.1000%2Fabc") << c.name;
    EXPECT_EQ(proxy.requests().size() - proxied_before, c.through_proxy ? 1u : 0u) << c.name;
    EXPECT_EQ(catalogue.requests().size() - direct_before, c.through_proxy ? 0u : 1u) << c.name;
  }
}

TEST_F(DesktopProxy, PageReaderTakesTheProxyButNotOneOnThisMachine) {
  LoopbackServer proxy([](const Request&) {
    return testing::with_content_type("text/html; charset=utf-8",
                                      "<meta name=\"citation_title\" content=\"Through the proxy\">");
  });
  DesktopSettings settings;
  settings.manual_http_proxy(proxy, true);
  const std::string path = "/api/page-meta?url=http%3A%2F%2Fjournal.example%2Farticle";

  proxy::ApiResponse refused = proxy::RouteProxy(catalogue_at(""), {}, {}, desktop_proxy_choice()).api_get(path);
  EXPECT_EQ(refused.status, 400) << refused.body;
  EXPECT_TRUE(proxy.requests().empty()) << "the page reader refuses this machine, a proxy on it included";

  // Tests may let the reader reach a loopback port; then the proxy is used.
  proxy::TestRoutes allowing_the_proxy{{}, {proxy.port()}};
  proxy::ApiResponse answered =
      proxy::RouteProxy(catalogue_at(""), {}, allowing_the_proxy, desktop_proxy_choice()).api_get(path);
  ASSERT_EQ(answered.status, 200) << answered.body;
  EXPECT_EQ(nlohmann::json::parse(answered.body)["title"], "Through the proxy");
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].target, "http://journal.example/article");
}

}  // namespace
}  // namespace sorvane::desktop_proxy

int main(int argc, char** argv) {
  // GIO picks its settings backend and proxy resolver once, at first use: the desktop's proxy
  // settings come from memory and are GNOME's.
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
