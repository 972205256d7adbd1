#include "desktop_proxy/proxy_answer.h"

#include <gtest/gtest.h>

namespace sorvane::desktop_proxy {
namespace {

TEST(CurlProxyFrom, TakesTheFirstAnswerLibcurlCanUse) {
  struct Case {
    std::vector<std::string> answers;
    std::optional<std::string> proxy;
  };
  const Case cases[] = {
      {{"direct://"}, std::nullopt},
      {{}, std::nullopt},
      {{"http://proxy.example:3128"}, "http://proxy.example:3128"},
      {{"http://user:secret@proxy.example:3128"}, "http://user:secret@proxy.example:3128"},
      {{"HTTPS://proxy.example:443"}, "https://proxy.example:443"},
      // GLib's SOCKS 5 hands host names to the proxy; libcurl's plain socks5 would look them up here.
      {{"socks5://gate.example:1080", "socks4a://gate.example:1080", "socks4://gate.example:1080"},
       "socks5h://gate.example:1080"},
      {{"socks://gate.example:1080"}, "socks5h://gate.example:1080"},
      {{"socks4://gate.example:1080"}, "socks4://gate.example:1080"},
      {{"ftp://files.example:21", "http://proxy.example:8080"}, "http://proxy.example:8080"},
      {{"use-proxy:", "http://"}, std::nullopt},
      {{"http://proxy.example:3128", "direct://"}, "http://proxy.example:3128"},
      {{"direct://", "http://proxy.example:3128"}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(curl_proxy_from(c.answers), c.proxy) << (c.answers.empty() ? "(no answer)" : c.answers.front());
  }
}

}  // namespace
}  // namespace sorvane::desktop_proxy
