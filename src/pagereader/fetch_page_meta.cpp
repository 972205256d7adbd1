/*
 * Answers a page URL with JSON or an error by fetching hop by hop until a response is no redirect,
 * then decoding, measuring and parsing its body. The first URL and each redirect target pass the
 * same scheme and host checks before a request goes out, and the address guard set in the client
 * settings judges the connections themselves. One deadline, fixed before the first request,
 * shrinks the time-out of each hop and also bounds the parse. The host first asked for is kept
 * beside the final URL, because redirects replace the current one.
 */
#include "pagereader/fetch_page_meta.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>

#include "http/content_type.h"
#include "pagereader/isolated_reading.h"
#include "pagereader/markup_bounds.h"
#include "pagereader/meta_tags.h"
#include "pagereader/page_meta.h"
#include "pagereader/unicode_text.h"
#include "url/url.h"

namespace sorvane::pagereader {
namespace {

constexpr const char* kAcceptHtml = "text/html,application/xhtml+xml";

std::string ascii_lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // signed char gives for bytes above 0x7F.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

constexpr const char* kLocalRefusal = "local addresses are not allowed";

// Another 3xx status, such as 304, is not followed and ends in the branch for statuses outside 200
// to 299.
bool is_redirect(std::uint16_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool is_web_scheme(const url::Url& url) { return url.scheme == "http" || url.scheme == "https"; }

// Works on its own copy, so the caller's URL keeps its fragment. The same form serves as the
// request address and as the final URL of the record.
std::string request_target(url::Url url) {
  url.fragment.reset();
  return url.href();
}

using Clock = std::chrono::steady_clock;

// The nesting work that the limits allow covers all parses together, those that settle the
// noscript elements included.
int parses_allowed(const MarkupMeasures& measures) {
  const std::uint64_t budget = MarkupLimits{}.max_nesting_work;
  // Zero work returns here, so the division below never divides by zero. With a budget of 1000 and
  // a measured work of 300, 16 parses would cost 4800, so 1000 / 300 allows 3.
  if (measures.nesting_work * kMaxHtmlParses <= budget) return kMaxHtmlParses;
  return static_cast<int>(std::max<std::uint64_t>(1, budget / measures.nesting_work));
}

// The page's record from its markup, or the answer why it is not read.
proxy::ApiResponse page_answer(const std::string& html, Clock::time_point deadline, std::string final_url,
                               std::string_view requested_host) {
  // Measuring comes first because it can rule the parse out and because its nesting work sets how
  // many parses are allowed.
  MarkupMeasures measures = measure_markup(html);
  if (measures.beyond) return proxy::plain_text(502, "page not read: " + *measures.beyond);
  auto read = read_page_tags(html, deadline, {.max_parses = parses_allowed(measures)});
  if (auto* failure = std::get_if<ReadingFailure>(&read)) return proxy::plain_text(502, failure->description);
  const PageTags& tags = std::get<PageTags>(read);
  PageMeta meta = page_meta_from(meta_map(tags.meta), std::string(trim_white_space(tags.title)), std::move(final_url),
                                 requested_host);
  return proxy::ApiResponse{200, "application/json; charset=utf-8", meta.to_json()};
}

}  // namespace

proxy::ApiResponse fetch_page_meta(std::string_view page_url, http::ClientSettings settings,
                                   const LoopbackAllowance& allowance) {
  std::optional<url::Url> current = url::parse(page_url);
  if (!current || !is_web_scheme(*current)) return proxy::plain_text(400, "http(s) URL is required");
  const std::string requested_host = ascii_lower(current->host.value_or(""));
  // This judges only the host as written. A public-looking name may still resolve to a local
  // address, which the address guard below catches at connection time.
  if (is_local_host(requested_host)) return proxy::plain_text(400, kLocalRefusal);

  // Redirects are followed here, not by libcurl, so that every target is judged before it is asked.
  const long max_redirects = settings.max_redirects;
  settings.follow_redirects = false;
  // The guard captures the allowance by value, so it does not depend on the caller's reference
  // staying alive.
  settings.address_guard = [allowance](const sockaddr& address) { return may_connect(address, allowance); };
  // The time-out covers the whole reading: every redirect and the parse share it.
  const std::chrono::milliseconds total_timeout = settings.total_timeout;
  const Clock::time_point deadline = Clock::now() + total_timeout;

  for (long redirects = 0;; ++redirects) {
    // The cast drops fractions, so less than one millisecond left counts as none and no request
    // starts with a zero time-out.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      return proxy::plain_text(502, "no page within " + std::to_string(total_timeout.count()) + " ms");
    }
    // A client is created for each hop because the time-out is part of its settings: with 10000 ms
    // in total and 4000 ms spent, the next hop gets about 6000 ms.
    settings.total_timeout = left;
    auto created = http::Client::create(settings);
    if (auto* failure = std::get_if<http::Failure>(&created)) return proxy::plain_text(500, failure->description);
    auto outcome = std::get<http::Client>(created).get(request_target(*current), kAcceptHtml, http::BodyPolicy::success_only);
    if (auto* failure = std::get_if<http::Failure>(&outcome)) {
      // A refusal by the guard gives the same answer as a refused host name; other transport
      // failures become 502.
      return proxy::plain_text(failure->address_refused ? 400 : 502,
                               failure->address_refused ? kLocalRefusal : failure->description);
    }
    http::Response& response = std::get<http::Response>(outcome);
    // A redirect status without a location is not followed and is answered below with its own
    // status.
    if (is_redirect(response.status) && response.location) {
      // The counter holds the redirects already followed, so a limit of 5 follows five and fails
      // on the sixth, and a limit of 0 fails on the first.
      if (redirects == max_redirects) return proxy::plain_text(502, "more than " + std::to_string(max_redirects) + " redirects");
      // The current URL is the base, so a relative location resolves against the page that sent
      // it.
      std::optional<url::Url> target = url::parse(*response.location, &*current);
      if (!target || !is_web_scheme(*target)) return proxy::plain_text(502, "redirect to an address that is not http(s)");
      if (is_local_host(target->host.value_or(""))) return proxy::plain_text(400, kLocalRefusal);
      current = std::move(target);
      continue;
    }
    if (response.status < 200 || response.status > 299) {
      return proxy::plain_text(response.status, "Page returned " + std::to_string(response.status));
    }
    if (response.body_error) return proxy::plain_text(502, *response.body_error);

    return page_answer(http::decode_body(response.body, response.content_type), deadline, request_target(*current),
                       requested_host);
  }
}

}  // namespace sorvane::pagereader
