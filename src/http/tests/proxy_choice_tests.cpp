#include <gtest/gtest.h>
#include <netinet/in.h>

#include <optional>
#include <string>
#include <vector>

#include "http/client.h"
#include "testing/loopback_server.h"
#include "testing/scoped_environment.h"

namespace sorvane::http {
namespace {

using testing::LoopbackServer;
using testing::Reply;
using testing::Request;

Reply echo_target(const Request& request) { return testing::with_content_type("text/plain", request.target); }

// Both servers answer with the request target they saw: the proxy sees the whole URL, the
// site only its path.
TEST(HttpClientProxy, TheNamedProxyIsFinalAndOtherwiseTheEnvironmentDecides) {
  LoopbackServer site(echo_target);
  LoopbackServer proxy(echo_target);
  const std::string url = site.origin() + "/works?q=1";
  const std::string dead_proxy = "http://127.0.0.1:" + std::to_string(testing::unused_loopback_port());
  struct Case {
    const char* name;
    bool named;  // the choice names `proxy`; otherwise it names none
    std::string http_proxy, no_proxy;
    bool through_proxy;
  };
  const Case cases[] = {
      {"named, empty environment", true, "", "", true},
      {"named, the environment's proxy elsewhere", true, dead_proxy, "", true},
      {"named, the environment's no_proxy lists the host", true, "", "127.0.0.1", true},
      {"none named, empty environment", false, "", "", false},
      {"none named, the environment's proxy", false, proxy.origin(), "", true},
      {"none named, the environment's no_proxy lists the host", false, proxy.origin(), "127.0.0.1", false},
  };
  for (const Case& c : cases) {
    testing::ScopedEnvironment environment;
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) environment.clear(name);
    if (!c.http_proxy.empty()) environment.set("http_proxy", c.http_proxy);
    if (!c.no_proxy.empty()) environment.set("no_proxy", c.no_proxy);

    std::vector<std::string> asked;
    ClientSettings settings;
    settings.proxy_choice = [&](const std::string& request_url) -> std::optional<std::string> {
      asked.push_back(request_url);
      return c.named ? std::optional<std::string>(proxy.origin()) : std::nullopt;
    };
    auto client = std::get<Client>(Client::create(settings));
    auto outcome = client.get(url, "*/*");
    ASSERT_TRUE(std::holds_alternative<Response>(outcome)) << c.name << ": " << std::get<Failure>(outcome).description;
    EXPECT_EQ(std::get<Response>(outcome).body, c.through_proxy ? url : "/works?q=1") << c.name;
    EXPECT_EQ(asked, std::vector<std::string>{url}) << c.name;
  }
}

TEST(HttpClientProxy, EachRequestOfOneClientAsksForItsOwnUrl) {
  LoopbackServer site(echo_target);
  LoopbackServer proxy(echo_target);
  testing::ScopedEnvironment environment;
  environment.clear("http_proxy");
  ClientSettings settings;
  settings.proxy_choice = [&](const std::string& url) -> std::optional<std::string> {
    if (url.find("/through") != std::string::npos) return proxy.origin();
    return std::nullopt;
  };
  auto client = std::get<Client>(Client::create(settings));
  for (const std::string path : {"/through", "/direct", "/through"}) {
    auto outcome = client.get(site.origin() + path, "*/*");
    ASSERT_TRUE(std::holds_alternative<Response>(outcome)) << path;
    EXPECT_EQ(std::get<Response>(outcome).body, path == "/through" ? site.origin() + path : path);
  }
  EXPECT_EQ(site.requests().size(), 1u);
  EXPECT_EQ(proxy.requests().size(), 2u);
}

TEST(HttpClientProxy, TheAddressGuardJudgesTheProxysAddress) {
  LoopbackServer proxy(echo_target);
  std::vector<std::uint16_t> ports_asked;
  ClientSettings settings;
  settings.proxy_choice = [&](const std::string&) -> std::optional<std::string> { return proxy.origin(); };
  settings.address_guard = [&](const sockaddr& address) {
    ports_asked.push_back(ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port));
    return false;
  };
  auto client = std::get<Client>(Client::create(settings));
  auto outcome = client.get("http://site.example/", "*/*");
  ASSERT_TRUE(std::holds_alternative<Failure>(outcome));
  EXPECT_TRUE(std::get<Failure>(outcome).address_refused);
  EXPECT_EQ(ports_asked, std::vector<std::uint16_t>{proxy.port()});
  EXPECT_TRUE(proxy.requests().empty());
}

}  // namespace
}  // namespace sorvane::http
