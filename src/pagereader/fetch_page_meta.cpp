#include "pagereader/fetch_page_meta.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "http/content_type.h"
#include "pagereader/html_document.h"
#include "pagereader/meta_tags.h"
#include "pagereader/page_meta.h"
#include "url/url.h"

namespace sorvane::pagereader {
namespace {

constexpr const char* kAcceptHtml = "text/html,application/xhtml+xml";

std::string ascii_lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Compared on the parser's canonical host, so 127.1, 0x7f000001 or [0:0::1] are caught as well.
bool is_local_host(std::string_view host) {
  return host == "localhost" || host.ends_with(".local") || host == "127.0.0.1" || host == "[::1]";
}

std::string serialised(const std::string& url) {
  auto parsed = url::parse(url);
  return parsed ? parsed->href() : url;
}

}  // namespace

proxy::ApiResponse fetch_page_meta(std::string_view page_url, http::Client& client) {
  std::optional<url::Url> parsed = url::parse(page_url);
  if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) {
    return proxy::plain_text(400, "http(s) URL is required");
  }
  std::string requested_host = ascii_lower(parsed->host.value_or(""));
  if (is_local_host(requested_host)) return proxy::plain_text(400, "local addresses are not allowed");

  url::Url request = *parsed;
  request.fragment.reset();
  auto outcome = client.get(request.href(), kAcceptHtml, http::BodyPolicy::success_only);
  if (auto* failure = std::get_if<http::Failure>(&outcome)) return proxy::plain_text(502, failure->description);

  http::Response& response = std::get<http::Response>(outcome);
  if (response.status < 200 || response.status > 299) {
    return proxy::plain_text(response.status, "Page returned " + std::to_string(response.status));
  }
  if (response.body_error) return proxy::plain_text(502, *response.body_error);

  HtmlDocument page(http::decode_body(response.body, response.content_type));
  PageMeta meta = page_meta_from(collect_meta_tags(page), title_text(page), serialised(response.final_url), requested_host);
  return proxy::ApiResponse{200, "application/json; charset=utf-8", meta.to_json()};
}

}  // namespace sorvane::pagereader
