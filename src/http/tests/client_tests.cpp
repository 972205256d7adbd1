#include "http/client.h"

#include <gtest/gtest.h>

#include <netinet/in.h>

#include <set>

#include "testing/loopback_server.h"

namespace sorvane::http {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;
using testing::Reply;
using testing::Request;

Client make_client(std::chrono::milliseconds timeout = 5000ms, std::size_t max_body = kMaxBodyBytes,
                   std::vector<std::string> connect_to = {}) {
  ClientSettings settings;
  settings.user_agent = "TestAgent/1.0";
  settings.total_timeout = timeout;
  settings.max_body_bytes = max_body;
  settings.connect_to = std::move(connect_to);
  auto created = Client::create(settings);
  return std::move(std::get<Client>(created));
}

Response expect_response(std::variant<Response, Failure> outcome) {
  if (auto* failure = std::get_if<Failure>(&outcome)) ADD_FAILURE() << "unexpected failure: " << failure->description;
  return std::holds_alternative<Response>(outcome) ? std::get<Response>(std::move(outcome)) : Response{};
}

TEST(HttpClient, SendsOnlyHostUserAgentAndAccept) {
  LoopbackServer server([](const Request&) { return testing::with_content_type("text/plain", "hello"); });
  auto client = make_client();
  Response response = expect_response(client.get(server.origin() + "/x?q=1", "application/json"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "hello");
  EXPECT_EQ(response.content_type, "text/plain");

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/x?q=1");
  EXPECT_EQ(requests[0].header("User-Agent"), "TestAgent/1.0");
  EXPECT_EQ(requests[0].header("Accept"), "application/json");
  std::set<std::string> names;
  for (const auto& [name, value] : requests[0].headers) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"Host", "User-Agent", "Accept"}));
}

TEST(HttpClient, FollowsRedirectsAndReportsTheFinalAnswer) {
  LoopbackServer server([](const Request& request) {
    if (request.target == "/a") {
      Reply reply = testing::redirect(301, "/b");
      reply.headers.emplace_back("Content-Type", "text/html");
      reply.body = "moved";
      return reply;
    }
    if (request.target == "/b") return testing::redirect(302, "/c");
    Reply reply;
    reply.body = "final";
    return reply;
  });
  auto client = make_client();
  Response response = expect_response(client.get(server.origin() + "/a", "*/*"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.final_url, server.origin() + "/c");
  EXPECT_EQ(response.redirects_followed, 2);
  EXPECT_EQ(response.body, "final");
  EXPECT_EQ(response.content_type, std::nullopt) << "headers of a followed redirect must not leak into the answer";
}

TEST(HttpClient, AllowsTenRedirectsAndFailsOnTheEleventh) {
  // /hop/N redirects until N reaches the limit, then answers.
  auto chain = [](int hops) {
    return [hops](const Request& request) {
      int n = std::stoi(request.target.substr(5));
      if (n < hops) return testing::redirect(302, "/hop/" + std::to_string(n + 1));
      Reply reply;
      reply.body = "end";
      return reply;
    };
  };
  LoopbackServer ten(chain(10));
  auto client = make_client();
  EXPECT_EQ(expect_response(client.get(ten.origin() + "/hop/0", "*/*")).body, "end");

  LoopbackServer eleven(chain(11));
  auto second = make_client();
  EXPECT_TRUE(std::holds_alternative<Failure>(second.get(eleven.origin() + "/hop/0", "*/*")));
}

TEST(HttpClient, RedirectStatusWithoutLocationIsTheFinalAnswer) {
  for (int status : {300, 304, 307}) {
    LoopbackServer server([status](const Request&) {
      Reply reply;
      reply.status = status;
      reply.send_content_length = status != 304;
      return reply;
    });
    auto client = make_client(2000ms);
    auto outcome = client.get(server.origin() + "/start", "*/*");
    ASSERT_TRUE(std::holds_alternative<Response>(outcome)) << status;
    EXPECT_EQ(std::get<Response>(outcome).status, status);
  }
}

TEST(HttpClient, RedirectToAnUnreachableTargetIsAFailure) {
  const std::string unreachable = "http://127.0.0.1:" + std::to_string(testing::unused_loopback_port()) + "/";
  for (int status : {300, 302, 308}) {
    LoopbackServer server([&](const Request&) {
      Reply reply = testing::redirect(status, unreachable);
      reply.body = "see elsewhere";
      return reply;
    });
    auto client = make_client(2000ms);
    EXPECT_TRUE(std::holds_alternative<Failure>(client.get(server.origin() + "/", "*/*"))) << status;
  }
}

TEST(HttpClient, TimeOutBeforeTheHeadIsAFailure) {
  LoopbackServer server([](const Request&) {
    Reply reply;
    reply.delay_before_head = 2000ms;
    return reply;
  });
  auto client = make_client(200ms);
  auto outcome = client.get(server.origin() + "/", "*/*");
  ASSERT_TRUE(std::holds_alternative<Failure>(outcome));
  EXPECT_FALSE(std::get<Failure>(outcome).description.empty());
}

TEST(HttpClient, BodyThatCannotBeReadWholeKeepsTheHead) {
  struct Case {
    const char* name;
    Reply reply;
  };
  Reply cut = testing::with_content_type("application/json", std::string(1000, 'x'), 429);
  cut.body_prefix = 400;
  cut.close_after_prefix = true;
  Reply stalled = testing::with_content_type("text/xml", std::string(1000, 'y'));
  stalled.body_prefix = 10;
  stalled.stall_after_prefix = 2000ms;
  for (const Case& c : {Case{"cut half-way", cut}, Case{"time-out during the body", stalled}}) {
    LoopbackServer server([&](const Request&) { return c.reply; });
    auto client = make_client(300ms);
    Response response = expect_response(client.get(server.origin() + "/", "*/*"));
    EXPECT_EQ(response.status, c.reply.status) << c.name;
    EXPECT_EQ(response.content_type, c.reply.headers[0].second) << c.name;
    EXPECT_TRUE(response.body.empty()) << c.name;
    EXPECT_TRUE(response.body_error.has_value()) << c.name;
  }
}

TEST(HttpClient, CapsTheBodySize) {
  LoopbackServer server([](const Request& request) {
    Reply reply;
    reply.body = std::string(request.target == "/big" ? 1001 : 1000, 'z');
    return reply;
  });
  auto client = make_client(5000ms, 1000);
  EXPECT_EQ(expect_response(client.get(server.origin() + "/fits", "*/*")).body.size(), 1000u);
  auto second = make_client(5000ms, 1000);
  Response response = expect_response(second.get(server.origin() + "/big", "*/*"));
  EXPECT_TRUE(response.body_error.has_value());
  EXPECT_TRUE(response.body.empty());
}

TEST(HttpClient, AnswersOfSeveralMegabytesPassTheDefaultCap) {
  LoopbackServer server([](const Request&) {
    Reply reply;
    reply.body = std::string(5 * 1024 * 1024, 'm');
    return reply;
  });
  auto client = make_client();
  Response response = expect_response(client.get(server.origin() + "/", "*/*"));
  EXPECT_EQ(response.body.size(), 5u * 1024 * 1024);
  EXPECT_FALSE(response.body_error.has_value());
}

TEST(HttpClient, SuccessOnlyPolicyLeavesAnErrorBodyUnread) {
  LoopbackServer server([](const Request&) {
    Reply reply;
    reply.status = 404;
    reply.reason = "Not Found";
    reply.body = std::string(100, 'n');
    reply.body_prefix = 5;
    reply.stall_after_prefix = 3000ms;  // longer than the time-out: reading it would fail
    return reply;
  });
  auto client = make_client(500ms);
  Response response = expect_response(client.get(server.origin() + "/", "text/html", BodyPolicy::success_only));
  EXPECT_EQ(response.status, 404);
  EXPECT_TRUE(response.body.empty());
  EXPECT_FALSE(response.body_error.has_value());
}

TEST(HttpClient, ContentTypeHeaderIsReportedRaw) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{{"Content-Type", ""}}, ""},
      {{{"content-type", "text/html; charset=\xE6\x97\xA5"}}, "text/html; charset=\xE6\x97\xA5"},
      {{{"Content-Type", "text/xml"}, {"Content-Type", "text/plain"}}, "text/xml"},
  };
  for (const Case& c : cases) {
    LoopbackServer server([&](const Request&) {
      Reply reply;
      reply.headers = c.headers;
      return reply;
    });
    auto client = make_client();
    EXPECT_EQ(expect_response(client.get(server.origin() + "/", "*/*")).content_type, c.expected);
  }
}

TEST(HttpClient, ConnectionRefusedIsAFailure) {
  auto client = make_client();
  auto outcome = client.get("http://127.0.0.1:" + std::to_string(testing::unused_loopback_port()) + "/", "*/*");
  ASSERT_TRUE(std::holds_alternative<Failure>(outcome));
}

TEST(HttpClient, ConnectToRoutesNamedHostsToLoopback) {
  LoopbackServer server([](const Request&) { return Reply{}; });
  auto client = make_client(5000ms, kMaxBodyBytes, {"::127.0.0.1:" + std::to_string(server.port())});
  Response response = expect_response(client.get("http://journal.example/page", "*/*"));
  EXPECT_EQ(response.final_url, "http://journal.example/page");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header("Host"), "journal.example");
}

TEST(HttpClient, UnfollowedRedirectIsTheAnswerWithItsLocation) {
  LoopbackServer server([](const Request&) {
    Reply reply = testing::redirect(302, "  /next?x=1 ");
    reply.body = "moved";
    return reply;
  });
  ClientSettings settings;
  settings.follow_redirects = false;
  auto client = std::get<Client>(Client::create(settings));
  for (BodyPolicy policy : {BodyPolicy::always, BodyPolicy::success_only}) {
    Response response = expect_response(client.get(server.origin() + "/a", "*/*", policy));
    EXPECT_EQ(response.status, 302);
    EXPECT_EQ(response.location, "/next?x=1");
    EXPECT_EQ(response.redirects_followed, 0);
  }
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST(HttpClient, AddressGuardSeesTheRoutedAddressAndCanRefuseIt) {
  LoopbackServer server([](const Request&) { return Reply{}; });
  std::vector<std::uint16_t> ports_asked;
  ClientSettings settings;
  settings.connect_to = {"::127.0.0.1:" + std::to_string(server.port())};
  bool allow = true;
  settings.address_guard = [&](const sockaddr& address) {
    EXPECT_EQ(address.sa_family, AF_INET);
    ports_asked.push_back(ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port));
    return allow;
  };
  auto allowed = std::get<Client>(Client::create(settings));
  EXPECT_EQ(expect_response(allowed.get("http://site.example/", "*/*")).status, 200);

  allow = false;
  auto refused = std::get<Client>(Client::create(settings));
  auto outcome = refused.get("http://site.example/", "*/*");
  ASSERT_TRUE(std::holds_alternative<Failure>(outcome));
  EXPECT_TRUE(std::get<Failure>(outcome).address_refused);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(ports_asked, (std::vector<std::uint16_t>{server.port(), server.port()}));

  auto unguarded = make_client();
  auto closed = unguarded.get("http://127.0.0.1:" + std::to_string(testing::unused_loopback_port()) + "/", "*/*");
  ASSERT_TRUE(std::holds_alternative<Failure>(closed));
  EXPECT_FALSE(std::get<Failure>(closed).address_refused) << "a refused connection is not the guard's refusal";
}

}  // namespace
}  // namespace sorvane::http
