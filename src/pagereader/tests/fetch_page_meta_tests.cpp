/*
 * Runs fetch_page_meta over real sockets against small HTTP servers on the loopback address.
 * routed_to sends any host name to such a server, and allowing lets the reader connect to its
 * port, which it would otherwise refuse as local. A typical test gives the server a handler, makes
 * one call and checks the status, type and body of the answer. Many also look at the requests the
 * server recorded, which show how far the reader went before it stopped.
 */
#include "pagereader/fetch_page_meta.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "testing/loopback_server.h"

namespace sorvane::pagereader {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;
using testing::Reply;
using testing::Request;

constexpr const char* kPlain = "text/plain; charset=utf-8";

// Every host name reaches the loopback server, as a real name would reach its site, and the
// reader may connect to that server's port.
http::ClientSettings routed_to(const LoopbackServer& server, std::chrono::milliseconds timeout = 5000ms) {
  http::ClientSettings settings;
  settings.user_agent = "ReaderTest/1.0";
  settings.total_timeout = timeout;
  // The two empty fields in front match any host and any port; a test that routes a single name
  // fills them in.
  settings.connect_to = {"::127.0.0.1:" + std::to_string(server.port())};
  return settings;
}

LoopbackAllowance allowing(const LoopbackServer& server) { return {{server.port()}}; }

// Uses the default time-out of five seconds. Tests that depend on another time-out or route call
// fetch_page_meta themselves.
proxy::ApiResponse fetch(const LoopbackServer& server, std::string_view url) {
  return fetch_page_meta(url, routed_to(server), allowing(server));
}

Reply html(std::string body) { return testing::with_content_type("text/html; charset=utf-8", std::move(body)); }

// EXPECT is used because a fatal assertion cannot stand in a function that returns a value. A
// failed answer gives an empty object, so its plain-text body is not parsed and the caller's
// comparisons fail instead of throwing.
nlohmann::json meta_json(const proxy::ApiResponse& response) {
  EXPECT_EQ(response.status, 200) << response.body;
  EXPECT_EQ(response.content_type, "application/json; charset=utf-8");
  return response.status == 200 ? nlohmann::json::parse(response.body) : nlohmann::json::object();
}

// The loopback server stands behind every form: a form that slipped through would reach it.
TEST(FetchPageMeta, RefusesNonHttpAndLocalUrlsBeforeSending) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "http(s) URL is required"},
      {"example.org/article", "http(s) URL is required"},
      {"ftp://example.org/a", "http(s) URL is required"},
      {"file:///etc/passwd", "http(s) URL is required"},
      {"javascript:alert(1)", "http(s) URL is required"},
      {"http://", "http(s) URL is required"},
      {"http://localhost/", "local addresses are not allowed"},
      {"https://LocalHost:8443/x", "local addresses are not allowed"},
      {"http://printer.local/", "local addresses are not allowed"},
      {"http://NAS.LOCAL:5000/", "local addresses are not allowed"},
      {"http://127.0.0.1/", "local addresses are not allowed"},
      {"http://127.1:8080/", "local addresses are not allowed"},
      {"http://0x7f.1/", "local addresses are not allowed"},
      {"http://2130706433/", "local addresses are not allowed"},
      {"http://[::1]/", "local addresses are not allowed"},
      {"http://[0:0:0:0:0:0:0:1]:8080/", "local addresses are not allowed"},
      {"http://[0000::01]/", "local addresses are not allowed"},
      {"http://127.0.0.2/", "local addresses are not allowed"},
      {"http://127.255.255.254:8080/", "local addresses are not allowed"},
      {"http://[::ffff:127.0.0.1]/", "local addresses are not allowed"},
      {"http://[::ffff:7f01:203]/", "local addresses are not allowed"},
      {"http://0.0.0.0/", "local addresses are not allowed"},
      {"http://0/", "local addresses are not allowed"},
      {"http://[::]/", "local addresses are not allowed"},
      {"http://[::ffff:0.0.0.0]/", "local addresses are not allowed"},
      {"http://169.254.169.254/latest/meta-data/", "local addresses are not allowed"},
      {"http://[::ffff:169.254.0.1]/", "local addresses are not allowed"},
      {"http://[fe80::1]/", "local addresses are not allowed"},
      {"http://[febf:ffff::1]/", "local addresses are not allowed"},
      {"http://x.localhost/", "local addresses are not allowed"},
      {"http://a.b.LOCALHOST:3000/", "local addresses are not allowed"},
      {"http://localhost./", "local addresses are not allowed"},
      {"http://printer.local./", "local addresses are not allowed"},
  };
  LoopbackServer server([](const Request&) { return html("<title>reached</title>"); });
  for (const auto& [url, message] : cases) {
    proxy::ApiResponse response = fetch(server, url);
    EXPECT_EQ(response.status, 400) << url;
    EXPECT_EQ(response.content_type, kPlain) << url;
    EXPECT_EQ(response.body, message) << url;
  }
  // The answer alone would not show when the refusal came; an empty request list shows that
  // nothing was sent.
  EXPECT_TRUE(server.requests().empty());
}

TEST(FetchPageMeta, FetchesWithTheHtmlAcceptHeaderAndUpperCaseSchemes) {
  LoopbackServer server([](const Request&) {
    return html("<head><meta name=citation_title content='論文'><meta name=citation_author content='A'>"
                "<meta name=citation_journal_title content='紀要'></head>");
  });
  // The host has capitals and the URL a fragment. Both the reported URL and the request must have
  // the host in lower case, and the fragment must be gone from each.
  nlohmann::json meta = meta_json(fetch(server, "HTTP://Journal.Example/article?id=1#top"));
  EXPECT_EQ(meta["title"], "論文");
  EXPECT_EQ(meta["url"], "http://journal.example/article?id=1");
  EXPECT_EQ(meta["documentType"], "雑誌論文");
  auto requests = server.requests();
  // Fatal, because the lines below index into the list.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/article?id=1");
  EXPECT_EQ(requests[0].header("Host"), "journal.example");
  EXPECT_EQ(requests[0].header("Accept"), "text/html,application/xhtml+xml");
  EXPECT_EQ(requests[0].header("User-Agent"), "ReaderTest/1.0");
}

TEST(FetchPageMeta, ErrorStatusIsReportedWithoutReadingTheBody) {
  LoopbackServer server([](const Request&) {
    Reply reply = html(std::string(4000, 'x'));
    reply.status = 404;
    reply.reason = "Not Found";
    // The server sends 100 of the 4000 bytes and then stalls for three seconds, longer than the
    // one-second time-out. A reader that waited for the body would time out and answer 502 instead
    // of 404.
    reply.body_prefix = 100;
    reply.stall_after_prefix = 3000ms;
    return reply;
  });
  proxy::ApiResponse response = fetch_page_meta("http://example.org/missing", routed_to(server, 1000ms), allowing(server));
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.content_type, kPlain);
  EXPECT_EQ(response.body, "Page returned 404");
}

TEST(FetchPageMeta, RedirectsGiveTheFinalUrlButTheRequestedHostDecidesTheType) {
  LoopbackServer http_only([](const Request& request) {
    if (request.header("Host") == "short.example") return testing::redirect(301, "http://books.example/item/9");
    return html("<title>Book page</title>");
  });
  nlohmann::json meta = meta_json(fetch(http_only, "http://short.example/b"));
  EXPECT_EQ(meta["url"], "http://books.example/item/9");
  EXPECT_EQ(meta["title"], "Book page");
  // The final host contains "books", but the type is decided by short.example, the host that was
  // asked for. The next check asks for books.example directly and gets the book type.
  EXPECT_EQ(meta["documentType"], "Web記事");
  EXPECT_EQ(meta_json(fetch(http_only, "http://books.example/item/9"))["documentType"], "書籍");
}

TEST(FetchPageMeta, TooManyRedirectsAndTransportFailuresAnswer502) {
  // The target grows by one x at each hop, so no URL repeats and only a limit on the number of
  // redirects can end the chain.
  LoopbackServer loop([](const Request& request) { return testing::redirect(302, request.target + "x"); });
  proxy::ApiResponse looped = fetch(loop, "http://loop.example/");
  EXPECT_EQ(looped.status, 502);
  // The first request and ten redirects followed.
  EXPECT_EQ(loop.requests().size(), 11u);

  // No route is set here, so the last case goes through real name resolution.
  http::ClientSettings direct;
  direct.user_agent = "ReaderTest/1.0";
  http::ClientSettings to_closed_port = direct;
  const std::uint16_t closed_port = testing::unused_loopback_port();
  to_closed_port.connect_to = {"::127.0.0.1:" + std::to_string(closed_port)};
  // The closed port is allowed, so that the failure comes from the connection and not from the
  // address check, which would answer 400.
  proxy::ApiResponse refused = fetch_page_meta("http://refused.example/", to_closed_port, {{closed_port}});
  EXPECT_EQ(refused.status, 502);
  // A label longer than 63 bytes cannot be put into a DNS query, so resolution fails locally.
  proxy::ApiResponse unresolved = fetch_page_meta("http://" + std::string(64, 'q') + ".example/", direct);
  EXPECT_EQ(unresolved.status, 502);
  for (const auto& response : {looped, refused, unresolved}) {
    EXPECT_EQ(response.content_type, kPlain);
    EXPECT_FALSE(response.body.empty());
  }
}

TEST(FetchPageMeta, BodyThatFailsToArriveAnswers502) {
  // The title lies behind 5000 spaces, well past the 1000 bytes that are sent, so the page is cut
  // off before it.
  Reply cut = html(std::string(5000, ' ') + "<title>x</title>");
  cut.body_prefix = 1000;
  cut.close_after_prefix = true;
  // Copied from cut, so it has the same prefix; it must switch the close off to stall with the
  // connection open. Three seconds is well over the 500 ms time-out used below.
  Reply slow = cut;
  slow.close_after_prefix = false;
  slow.stall_after_prefix = 3000ms;
  for (const Reply& reply : {cut, slow}) {
    LoopbackServer server([&](const Request&) { return reply; });
    proxy::ApiResponse response = fetch_page_meta("http://example.org/", routed_to(server, 500ms), allowing(server));
    EXPECT_EQ(response.status, 502);
    EXPECT_EQ(response.content_type, kPlain);
  }
}

TEST(FetchPageMeta, DecodesByTheHeaderCharsetNotThePagesOwnDeclaration) {
  struct Case {
    const char* content_type;
    std::string body;
    const char* title;
  };
  // The first row's header charset wins over the page's euc-jp. In the second the header names
  // none and the page's shift_jis is still not used, so each of the two bytes becomes U+FFFD. In
  // the last two a byte order mark at the start outranks the header. The length 18 is given
  // because the text contains zero bytes, at which a plain literal would end.
  const Case cases[] = {
      {"text/html; charset=Shift_JIS", "<meta charset=euc-jp><title>\x93\xFA\x96\x7B</title>", "日本"},
      {"text/html", "<meta charset=shift_jis><title>\x93\xFA</title>", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"text/html; charset=euc-jp", "\xEF\xBB\xBF<title>\xE6\x97\xA5</title>", "日"},
      {"text/html; charset=utf-8", std::string("\xFE\xFF\0<\0t\0i\0t\0l\0e\0>\x65\xE5", 18), "日"},
  };
  for (const Case& c : cases) {
    LoopbackServer server([&](const Request&) { return testing::with_content_type(c.content_type, c.body); });
    EXPECT_EQ(meta_json(fetch(server, "http://example.org/"))["title"], c.title) << c.content_type;
  }
}

TEST(FetchPageMeta, PageWithoutMetaTagsStillAnswers) {
  // The content type is not HTML and the body has no markup, yet the reader answers with a full
  // record.
  LoopbackServer server([](const Request&) {
    return testing::with_content_type("application/json", R"({"not":"html"})");
  });
  proxy::ApiResponse response = fetch(server, "http://data.example/x.json");
  // Compared as text, not as parsed JSON, to hold the order of the keys, the compact form and the
  // unescaped Japanese. Fields without a value are empty strings and authors an empty list; none
  // is left out.
  EXPECT_EQ(response.body,
            R"({"authors":[],"documentType":"Web記事","doi":"","issue":"","journal":"","language":"",)"
            R"("pages":"","publisher":"","title":"","url":"http://data.example/x.json","volume":"","year":""})");
}

TEST(FetchPageMeta, NeighboursOfTheLocalRangesAndPrivateAddressesAreReached) {
  LoopbackServer server([](const Request&) { return html("<title>intranet</title>"); });
  const char* reached[] = {
      "http://10.1.2.3:8080/repo",  "http://172.16.0.1/",      "http://172.31.255.255/", "http://192.168.1.10/",
      "http://[fc00::1]/",          "http://[fdab::5]:8080/",  "http://126.255.255.255/", "http://128.0.0.1/",
      "http://169.253.255.255/",    "http://169.255.0.1/",     "http://1.0.0.0/",         "http://[::2]/",
      "http://[fe7f::1]/",          "http://[fec0::1]/",       "http://[::ffff:10.0.0.1]/", "http://localhost.example/",
      "http://local.example/",      "http://mylocal/",
  };
  for (const char* url : reached) EXPECT_EQ(meta_json(fetch(server, url))["title"], "intranet") << url;
  // One request for each URL, so each title above came from the server.
  EXPECT_EQ(server.requests().size(), std::size(reached));
}

TEST(FetchPageMeta, RedirectFromAnAllowedHostToALocalAddressIsRefused) {
  // Literal addresses, local names and a target without a scheme, which takes over http from the
  // page that redirects.
  const std::string targets[] = {
      "http://127.0.0.1/admin", "http://127.9.9.9/",  "http://[::1]:8080/",  "http://[::ffff:127.0.0.1]/",
      "http://0.0.0.0/",        "http://[::]/",       "http://169.254.169.254/", "http://[fe80::2]/",
      "http://db.localhost/",   "http://localhost/",  "https://nas.local/",  "//localhost/relative",
      "http://0x7f.1/",
  };
  for (const std::string& target : targets) {
    LoopbackServer server([&](const Request& request) {
      // Only the first host gets the redirect. A reader that followed it would receive the title
      // page, and the status and the request count below would both differ.
      if (request.header("Host") == "allowed.example") return testing::redirect(302, target);
      return html("<title>local service</title>");
    });
    proxy::ApiResponse response = fetch(server, "http://allowed.example/start");
    EXPECT_EQ(response.status, 400) << target;
    EXPECT_EQ(response.content_type, kPlain);
    EXPECT_EQ(response.body, "local addresses are not allowed") << target;
    // The one request is the first page; the target was never asked for.
    EXPECT_EQ(server.requests().size(), 1u) << target;
  }
}

TEST(FetchPageMeta, ConnectionsToLocalAddressesAreRefusedWhateverTheName) {
  LoopbackServer server([](const Request&) { return html("<title>local service</title>"); });
  const std::string port = std::to_string(server.port());
  struct Case {
    // The URL is the same harmless name in each case, so only the address the route leads to can
    // cause the refusal.
    std::string route;
    LoopbackAllowance allowance;
  };
  const Case cases[] = {
      {"::127.0.0.1:" + port, {}},
      {"::127.0.0.1:" + port, {{static_cast<std::uint16_t>(server.port() + 1)}}},
      {"::127.0.0.2:" + port, allowing(server)},
      {"::[::1]:" + port, allowing(server)},
      {"::[::ffff:127.0.0.1]:" + port, allowing(server)},
      {"::0.0.0.0:" + port, allowing(server)},
      {"::169.254.1.1:" + port, allowing(server)},
  };
  for (const Case& c : cases) {
    http::ClientSettings settings = routed_to(server);
    settings.connect_to = {c.route};
    proxy::ApiResponse response = fetch_page_meta("http://intranet.example/", settings, c.allowance);
    EXPECT_EQ(response.status, 400) << c.route;
    EXPECT_EQ(response.body, "local addresses are not allowed") << c.route;
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST(FetchPageMeta, EveryRedirectHopIsCheckedWhereItConnects) {
  LoopbackServer local_service([](const Request&) { return html("<title>local service</title>"); });
  LoopbackServer site([](const Request&) { return testing::redirect(301, "http://internal.example/"); });
  http::ClientSettings settings = routed_to(site);
  // internal.example on port 80 leads to local_service and other names lead to site. Only the port
  // of site is allowed, so the first hop connects and the second must be refused.
  settings.connect_to = {"internal.example:80:127.0.0.1:" + std::to_string(local_service.port()),
                         "::127.0.0.1:" + std::to_string(site.port())};
  proxy::ApiResponse response = fetch_page_meta("http://site.example/", settings, allowing(site));
  EXPECT_EQ(response.status, 400);
  EXPECT_EQ(response.body, "local addresses are not allowed");
  EXPECT_EQ(site.requests().size(), 1u);
  // The check comes before the request is sent: the second server is listening, yet it sees
  // nothing.
  EXPECT_TRUE(local_service.requests().empty());
}

TEST(FetchPageMeta, RedirectsAreResolvedAgainstTheCurrentPage) {
  LoopbackServer server([](const Request& request) {
    // From /a/b, "../c" resolves to /c. The handler matches the target exactly, so the next step
    // is reached only if the query is kept and the fragment is not sent.
    if (request.target == "/a/b") return testing::redirect(307, "../c?x=1#frag");
    // A target that starts with two slashes changes the host and keeps the scheme.
    if (request.target == "/c?x=1") return testing::redirect(308, "//other.example/d");
    return html("<title>end</title>");
  });
  nlohmann::json meta = meta_json(fetch(server, "http://first.example/a/b"));
  EXPECT_EQ(meta["url"], "http://other.example/d");
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].header("Host"), "first.example");
  EXPECT_EQ(requests[2].header("Host"), "other.example");

  // A redirect to another scheme answers 502, whereas asking for an ftp URL directly answers 400.
  LoopbackServer elsewhere([](const Request&) { return testing::redirect(302, "ftp://files.example/paper.pdf"); });
  EXPECT_EQ(fetch(elsewhere, "http://site.example/").status, 502);
}

// Repeats `unit` to fill `size` bytes (whole units only).
std::string filled(std::string_view unit, std::size_t size) {
  // The unit must not be empty, or the loop would never end. For "<div>" and a size of 12 the
  // result is two units, 10 bytes.
  std::string text;
  text.reserve(size);
  while (text.size() + unit.size() <= size) text += unit;
  return text;
}

// Each of these, parsed whole, crashed the process or took minutes; from small to the body limit,
// asked for directly or through a redirect, each gets the reader's error answer.
TEST(FetchPageMeta, NestingBombsAreRefusedUpToTheBodyLimit) {
  // Start tags without end tags, so each unit adds depth. Even the smallest size is far beyond
  // 4096 levels: about 100,000 bytes of <span> make over 16,000.
  const char* units[] = {"<span>", "<b><i><u>", "<table><tr><td>", "<div>"};
  const std::size_t sizes[] = {100'000, 1'800'000, http::kMaxBodyBytes};
  for (const char* unit : units) {
    for (std::size_t size : sizes) {
      // 19 is the length of the title element in front, so the page never exceeds the chosen size.
      // At the largest size this keeps the body within the limit and leaves the nesting as the
      // reason for refusal.
      const std::string bomb = "<title>bomb</title>" + filled(unit, size - 19);
      LoopbackServer server([&](const Request& request) {
        // The innocent path only redirects, so the second round checks that a page reached through
        // a redirect is measured too.
        if (request.target == "/innocent") return testing::redirect(302, "/bomb");
        return html(bomb);
      });
      for (const char* path : {"/bomb", "/innocent"}) {
        proxy::ApiResponse response = fetch(server, "http://pages.example" + std::string(path));
        EXPECT_EQ(response.status, 502) << unit << " " << size << " " << path;
        EXPECT_EQ(response.content_type, kPlain);
        // The number in the message is the default max_depth of MarkupLimits.
        EXPECT_EQ(response.body, "page not read: elements nested more than 4096 deep") << unit << " " << size;
      }
    }
  }
}

TEST(FetchPageMeta, LargeAndDeepPagesWithinTheLimitsAreRead) {
  // The first page nests 4000 div elements, five bytes each, just under the 4096 allowed. The
  // second is about eight million bytes of closed paragraphs, large but shallow. The meta element
  // comes last in both, so its title appears only if the page was read to the end.
  const std::pair<std::string, const char*> cases[] = {
      {filled("<div>", 4000 * 5) + "<meta name=citation_title content='deep'>", "deep"},
      {filled("<p class=para>Some text of an ordinary paragraph, <a href='/x'>a link</a>.</p>\n", 8'000'000) +
           "<meta name=citation_title content='large'>",
       "large"},
  };
  for (const auto& [page, title] : cases) {
    LoopbackServer server([&](const Request&) { return html(page); });
    // Twenty seconds in place of five, to leave time for the large page.
    proxy::ApiResponse response = fetch_page_meta("http://pages.example/", routed_to(server, 20000ms), allowing(server));
    EXPECT_EQ(meta_json(response)["title"], title);
  }
}

// Every redirect is quicker than the time-out, all of them together are not.
TEST(FetchPageMeta, RedirectsShareOneTimeOut) {
  LoopbackServer server([](const Request& request) {
    // Targets of one to five characters redirect, so the title page comes with the sixth reply. At
    // 400 ms each that takes 2.4 seconds, against a time-out of one second for the whole chain.
    Reply reply = request.target.size() < 6 ? testing::redirect(302, request.target + "x") : html("<title>end</title>");
    reply.delay_before_head = 400ms;
    return reply;
  });
  proxy::ApiResponse response = fetch_page_meta("http://slow.example/", routed_to(server, 1000ms), allowing(server));
  EXPECT_EQ(response.status, 502);
  EXPECT_EQ(response.content_type, kPlain);
  // Replies are due at 400, 800 and 1200 ms, so no more than three requests can start before the
  // second is up.
  EXPECT_LE(server.requests().size(), 3u);
}

}  // namespace
}  // namespace sorvane::pagereader
