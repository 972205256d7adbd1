#include "proxy/route_proxy.h"

#include "http/client.h"
#include "http/content_type.h"
#include "pagereader/fetch_page_meta.h"
#include "proxy/routes.h"
#include "url/url.h"

namespace sorvane::proxy {
namespace {

constexpr const char* kUserAgent = "Sorvane/1.0 (desktop bibliography tool)";
constexpr const char* kAcceptCatalogue = "application/json, application/xml, text/xml, */*";
constexpr std::string_view kPageMetaPath = "/api/page-meta";

// Only printable ASCII and tab pass; anything else could not be handed on as a header value.
std::string cleaned_content_type(const std::optional<std::string>& value) {
  if (!value) return "application/octet-stream";
  for (unsigned char byte : *value) {
    if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return "application/octet-stream";
  }
  return *value;
}

}  // namespace

Upstreams Upstreams::production() {
  return Upstreams{"https://ndlsearch.ndl.go.jp", "https://cir.nii.ac.jp", "https://api.jstage.jst.go.jp",
                   "https://api.crossref.org"};
}

RouteProxy::RouteProxy(Upstreams upstreams, Timeouts timeouts, TestRoutes test_routes, http::ProxyChoice proxy_choice)
    : upstreams_(std::move(upstreams)),
      timeouts_(timeouts),
      test_routes_(std::move(test_routes)),
      proxy_choice_(std::move(proxy_choice)) {}

ApiResponse RouteProxy::api_get(std::string_view path) const {
  std::optional<url::Url> parsed = url::parse("http://localhost" + std::string(path));
  if (!parsed) return plain_text(400, "invalid request path: not a valid URL after http://localhost");

  QueryMap query = query_map(parsed->query);
  const std::string route_path = parsed->pathname();
  const bool page_meta = route_path == kPageMetaPath;

  http::ClientSettings settings;
  settings.user_agent = kUserAgent;
  settings.total_timeout = page_meta ? timeouts_.page_meta : timeouts_.other;
  settings.connect_to = test_routes_.connect_to;
  settings.proxy_choice = proxy_choice_;
  if (page_meta) {
    auto page_url = query.find("url");
    return pagereader::fetch_page_meta(page_url == query.end() ? std::string_view() : page_url->second, settings,
                                       {test_routes_.page_reader_loopback_ports});
  }
  auto created = http::Client::create(settings);
  if (auto* failure = std::get_if<http::Failure>(&created)) return plain_text(500, failure->description);
  http::Client& client = std::get<http::Client>(created);

  auto target = upstream_url(route_path, query, parsed->query, upstreams_);
  if (auto* answer = std::get_if<ApiResponse>(&target)) return std::move(*answer);

  auto outcome = client.get(std::get<std::string>(target), kAcceptCatalogue);
  if (auto* failure = std::get_if<http::Failure>(&outcome)) return plain_text(502, failure->description);
  http::Response& response = std::get<http::Response>(outcome);
  std::string body = response.body_error ? std::string() : http::decode_body(response.body, response.content_type);
  return ApiResponse{response.status, cleaned_content_type(response.content_type), std::move(body)};
}

}  // namespace sorvane::proxy
