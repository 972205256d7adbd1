#include "proxy/routes.h"

#include <algorithm>

#include "url/url.h"

namespace sorvane::proxy {
namespace {

const std::string* find(const QueryMap& query, std::string_view key) {
  auto it = query.find(key);
  return it == query.end() ? nullptr : &it->second;
}

std::string form_encoded(std::string_view value) {
  // A pair with an empty value serialises as "<name>=", so dropping the '=' leaves the bare encoding.
  std::string encoded = url::serialize_form_urlencoded({{std::string(value), ""}});
  encoded.pop_back();
  return encoded;
}

std::string ndl_query(const QueryMap& query) {
  url::FormPairs pairs;
  const std::string* count = find(query, "cnt");
  pairs.emplace_back("cnt", count != nullptr ? *count : "20");
  for (std::string_view key : {"title", "any", "dpid"}) {
    const std::string* value = find(query, key);
    if (value != nullptr && !value->empty()) pairs.emplace_back(std::string(key), *value);
  }
  return url::serialize_form_urlencoded(pairs);
}

bool is_crid(const std::string* crid) {
  return crid != nullptr && !crid->empty() &&
         std::all_of(crid->begin(), crid->end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

QueryMap query_map(const std::optional<std::string>& query) {
  QueryMap map;
  if (!query) return map;
  for (auto& [key, value] : url::parse_form_urlencoded(*query)) map.insert_or_assign(std::move(key), std::move(value));
  return map;
}

std::variant<std::string, ApiResponse> upstream_url(std::string_view route_path, const QueryMap& query,
                                                    const std::optional<std::string>& raw_query,
                                                    const Upstreams& upstreams) {
  const std::string incoming = raw_query.value_or("");
  if (route_path == "/api/ndl") return upstreams.ndl + "/api/opensearch?" + ndl_query(query);
  if (route_path == "/api/cinii") return upstreams.cinii + "/opensearch/v2/articles?" + incoming;
  if (route_path == "/api/jstage") return upstreams.jstage + "/searchapi/do?" + incoming;
  if (route_path == "/api/crossref") {
    const std::string* doi = find(query, "doi");
    if (doi != nullptr && !doi->empty()) return upstreams.crossref + "/works/" + form_encoded(*doi);
    return upstreams.crossref + "/works?" + incoming;
  }
  if (route_path == "/api/cinii-record") {
    const std::string* crid = find(query, "crid");
    if (!is_crid(crid)) return plain_text(400, "valid CRID is required");
    return upstreams.cinii + "/crid/" + *crid + ".json";
  }
  return plain_text(404, "unknown API route");
}

}  // namespace sorvane::proxy
