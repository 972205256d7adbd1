#include "proxy/route_proxy.h"

#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>

#include "testing/loopback_server.h"

namespace sorvane::proxy {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;
using testing::Reply;
using testing::Request;

constexpr const char* kPlain = "text/plain; charset=utf-8";

// Each catalogue gets its own path prefix on one loopback server, so a request shows which
// upstream it was sent to.
Upstreams loopback_upstreams(const LoopbackServer& server) {
  return Upstreams{server.origin() + "/ndl", server.origin() + "/cinii", server.origin() + "/jstage",
                   server.origin() + "/crossref"};
}

Reply echo_target(const Request& request) { return testing::with_content_type("text/plain", request.target); }

TEST(RouteProxy, SendsEachRouteToItsUpstreamWithItsQueryRules) {
  struct Case {
    const char* path;
    const char* upstream_target;
  };
  const Case cases[] = {
      {"/api/ndl", "/ndl/api/opensearch?cnt=20"},
      {"/api/ndl?title=", "/ndl/api/opensearch?cnt=20"},
      {"/api/ndl?cnt=&title=x", "/ndl/api/opensearch?cnt=&title=x"},
      {"/api/ndl?title=a&title=b", "/ndl/api/opensearch?cnt=20&title=b"},
      {"/api/ndl?foo=1&title=x&cnt=5", "/ndl/api/opensearch?cnt=5&title=x"},
      {"/api/ndl?dpid=iss-ndl-opac&any=y&title=x&any=", "/ndl/api/opensearch?cnt=20&title=x&dpid=iss-ndl-opac"},
      {"/api/ndl?title=%e6%97%a5%e6%9c%ac+%e8%aa%9e", "/ndl/api/opensearch?cnt=20&title=%E6%97%A5%E6%9C%AC+%E8%AA%9E"},
      {"/api/ndl?title=日本 語*-._~!", "/ndl/api/opensearch?cnt=20&title=%E6%97%A5%E6%9C%AC+%E8%AA%9E*-._%7E%21"},
      {"/api/cinii?q=%E6%97%A5&count=20&appid=x", "/cinii/opensearch/v2/articles?q=%E6%97%A5&count=20&appid=x"},
      {"/api/cinii?title=a b\"<>'x", "/cinii/opensearch/v2/articles?title=a%20b%22%3C%3E%27x"},
      {"/api/cinii?q=日", "/cinii/opensearch/v2/articles?q=%E6%97%A5"},
      {"/api/cinii", "/cinii/opensearch/v2/articles?"},
      {"/api/jstage?service=3&article=x#part", "/jstage/searchapi/do?service=3&article=x"},
      {"/api/jstage?a=1&a=2", "/jstage/searchapi/do?a=1&a=2"},
      {"/api/crossref?doi=10.1000/abc", "/crossref/works/10.1000%2Fabc"},
      {"/api/crossref?doi=10.1000/a b(c)&rows=1", "/crossref/works/10.1000%2Fa+b%28c%29"},
      {"/api/crossref?doi=&query.title=x", "/crossref/works?doi=&query.title=x"},
      {"/api/crossref?query.bibliographic=x&rows=5", "/crossref/works?query.bibliographic=x&rows=5"},
      {"/api/cinii-record?crid=1234", "/cinii/crid/1234.json"},
      {"/api/cinii-record?x=1&crid=1390001205&crid=42", "/cinii/crid/42.json"},
  };
  for (const Case& c : cases) {
    LoopbackServer server(echo_target);
    RouteProxy proxy(loopback_upstreams(server));
    ApiResponse response = proxy.api_get(c.path);
    EXPECT_EQ(response.status, 200) << c.path << ": " << response.body;
    EXPECT_EQ(response.body, c.upstream_target) << c.path;
  }
}

TEST(RouteProxy, SendsTheFixedUserAgentAndAcceptHeaders) {
  LoopbackServer server(echo_target);
  RouteProxy proxy(loopback_upstreams(server));
  proxy.api_get("/api/crossref?query=x");
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].header("User-Agent"), "Sorvane/1.0 (desktop bibliography tool)");
  EXPECT_EQ(requests[0].header("Accept"), "application/json, application/xml, text/xml, */*");
}

TEST(RouteProxy, AnswersWithoutARequestForBadPathsRoutesAndCrids) {
  struct Case {
    const char* path;
    std::uint16_t status;
    const char* body;  // nullptr: any description
  };
  const Case cases[] = {
      {"/api/cinii-record", 400, "valid CRID is required"},
      {"/api/cinii-record?crid=", 400, "valid CRID is required"},
      {"/api/cinii-record?crid=12a4", 400, "valid CRID is required"},
      {"/api/cinii-record?crid=%EF%BC%91%EF%BC%92", 400, "valid CRID is required"},  // full-width digits
      {"/api/cinii-record?crid=%201234", 400, "valid CRID is required"},
      {"/api/cinii-record?crid=+1234", 400, "valid CRID is required"},
      {"/api/ndl/", 404, "unknown API route"},
      {"/API/ndl", 404, "unknown API route"},
      {"api/ndl", 404, "unknown API route"},
      {"/api/page-meta/", 404, "unknown API route"},
      {"/", 404, "unknown API route"},
      {"", 404, "unknown API route"},
      {":99999/api/ndl", 400, nullptr},
      {":port/api/ndl", 400, nullptr},
  };
  LoopbackServer server(echo_target);
  RouteProxy proxy(loopback_upstreams(server));
  for (const Case& c : cases) {
    ApiResponse response = proxy.api_get(c.path);
    EXPECT_EQ(response.status, c.status) << c.path;
    EXPECT_EQ(response.content_type, kPlain) << c.path;
    if (c.body != nullptr) EXPECT_EQ(response.body, c.body) << c.path;
    else EXPECT_FALSE(response.body.empty()) << c.path;
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST(RouteProxy, PassesErrorStatusesThroughWithTheirBodies) {
  LoopbackServer server([](const Request&) {
    Reply reply = testing::with_content_type("application/json", R"({"message":"rate limited"})", 429);
    reply.reason = "Too Many Requests";
    return reply;
  });
  RouteProxy proxy(loopback_upstreams(server));
  ApiResponse response = proxy.api_get("/api/crossref?query=x");
  EXPECT_EQ(response.status, 429);
  EXPECT_EQ(response.content_type, "application/json");
  EXPECT_EQ(response.body, R"({"message":"rate limited"})");
}

TEST(RouteProxy, CleansTheUpstreamContentType) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    const char* expected;
  };
  const Case cases[] = {
      {{}, "application/octet-stream"},
      {{{"Content-Type", ""}}, ""},
      {{{"Content-Type", "application/json;\tcharset=utf-8"}}, "application/json;\tcharset=utf-8"},
      {{{"Content-Type", "text/xml; name=\xE6\x97\xA5"}}, "application/octet-stream"},
      {{{"Content-Type", "text/xml\x7F"}}, "application/octet-stream"},
      {{{"Content-Type", "text/\x01xml"}}, "application/octet-stream"},
  };
  for (const Case& c : cases) {
    LoopbackServer server([&](const Request&) {
      Reply reply;
      reply.headers = c.headers;
      reply.body = "x";
      return reply;
    });
    RouteProxy proxy(loopback_upstreams(server));
    EXPECT_EQ(proxy.api_get("/api/jstage?x=1").content_type, c.expected);
  }
}

TEST(RouteProxy, DecodesBodiesByTheirCharsetWithTheByteOrderMarkWinning) {
  struct Case {
    const char* content_type;
    std::string body;
    const char* text;
  };
  const Case cases[] = {
      {"text/xml; charset=Shift_JIS", "<t>\x93\xFA\x96\x7B</t>", "<t>日本</t>"},
      {"application/xml;charset=\"sjis\"", "\x93\xFA", "日"},
      {"text/xml; charset=EUC-JP", "\xC6\xFC\xCB\xDC", "日本"},
      {"text/xml; charset=Shift_JIS", "\xEF\xBB\xBF\xE6\x97\xA5", "日"},
      {"application/json", "\xFF\xFE\xE5\x65", "日"},
      {"application/json; charset=no-such-label", "\xE6\x97\xA5", "日"},
      {"application/json", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
  };
  for (const Case& c : cases) {
    LoopbackServer server([&](const Request&) { return testing::with_content_type(c.content_type, c.body); });
    RouteProxy proxy(loopback_upstreams(server));
    EXPECT_EQ(proxy.api_get("/api/ndl?title=x").body, c.text) << c.content_type;
  }
}

TEST(RouteProxy, BodyThatFailsHalfWayKeepsTheUpstreamStatus) {
  Reply cut = testing::with_content_type("application/json", std::string(2000, 'a'), 503);
  cut.body_prefix = 1000;
  cut.close_after_prefix = true;
  Reply slow = testing::with_content_type("application/json", std::string(2000, 'b'));
  slow.body_prefix = 10;
  slow.stall_after_prefix = 3000ms;
  for (const Reply& reply : {cut, slow}) {
    LoopbackServer server([&](const Request&) { return reply; });
    RouteProxy proxy(loopback_upstreams(server), Timeouts{3000ms, 400ms});
    ApiResponse response = proxy.api_get("/api/jstage?x=1");
    EXPECT_EQ(response.status, reply.status);
    EXPECT_EQ(response.content_type, "application/json");
    EXPECT_EQ(response.body, "");
  }
}

TEST(RouteProxy, BodiesOverThirtyTwoMebibytesAreDropped) {
  LoopbackServer server([](const Request&) {
    Reply reply;
    reply.body = std::string(32u * 1024 * 1024 + 1, 'x');
    return reply;
  });
  RouteProxy proxy(loopback_upstreams(server));
  ApiResponse response = proxy.api_get("/api/ndl");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "");
}

TEST(RouteProxy, PageMetaGetsTheLongerTimeOut) {
  LoopbackServer server([](const Request&) {
    Reply reply = testing::with_content_type("text/html", "<title>late</title>");
    reply.delay_before_head = 700ms;
    return reply;
  });
  RouteProxy proxy(loopback_upstreams(server), Timeouts{3000ms, 250ms},
                   TestRoutes{{"::127.0.0.1:" + std::to_string(server.port())}, {server.port()}});
  ApiResponse catalogue = proxy.api_get("/api/ndl?title=x");
  EXPECT_EQ(catalogue.status, 502);
  EXPECT_EQ(catalogue.content_type, kPlain);
  EXPECT_FALSE(catalogue.body.empty());

  ApiResponse page = proxy.api_get("/api/page-meta?url=http%3A%2F%2Fjournal.example%2Fa");
  EXPECT_EQ(page.status, 200) << page.body;
  EXPECT_EQ(nlohmann::json::parse(page.body)["title"], "late");
}

TEST(RouteProxy, PageMetaWithoutUrlHandsTheEmptyTextToTheReader) {
  LoopbackServer server(echo_target);
  RouteProxy proxy(loopback_upstreams(server));
  ApiResponse response = proxy.api_get("/api/page-meta?other=1");
  EXPECT_EQ(response.status, 400);
  EXPECT_EQ(response.body, "http(s) URL is required");
}

TEST(RouteProxy, TransportFailuresAnswer502) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(testing::unused_loopback_port());
  // A label longer than 63 bytes cannot be put into a DNS query, so resolution fails locally.
  const std::string unresolvable = "http://" + std::string(64, 'n') + ".example";
  for (const std::string& origin : {refused, unresolvable}) {
    RouteProxy proxy(Upstreams{origin, origin, origin, origin});
    ApiResponse response = proxy.api_get("/api/cinii?q=x");
    EXPECT_EQ(response.status, 502) << origin;
    EXPECT_EQ(response.content_type, kPlain);
    EXPECT_FALSE(response.body.empty());
  }
}

TEST(RouteProxy, ConcurrentCallsEachGetTheirOwnAnswer) {
  LoopbackServer server([](const Request& request) {
    Reply reply = echo_target(request);
    reply.delay_before_head = 50ms;
    return reply;
  });
  const RouteProxy proxy(loopback_upstreams(server));
  std::vector<std::future<ApiResponse>> calls;
  for (int i = 0; i < 24; ++i) {
    calls.push_back(std::async(std::launch::async, [&proxy, i] {
      return proxy.api_get("/api/jstage?n=" + std::to_string(i));
    }));
  }
  for (int i = 0; i < 24; ++i) EXPECT_EQ(calls[i].get().body, "/jstage/searchapi/do?n=" + std::to_string(i));
}

}  // namespace
}  // namespace sorvane::proxy
