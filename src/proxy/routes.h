#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "proxy/api_response.h"
#include "proxy/route_proxy.h"

namespace sorvane::proxy {

// Decoded query pairs; a later duplicate key has overwritten the earlier one.
using QueryMap = std::map<std::string, std::string, std::less<>>;

QueryMap query_map(const std::optional<std::string>& query);

// The upstream URL for a catalogue route, or the answer given without any request.
// `raw_query` is the incoming query as the URL parser serialised it.
std::variant<std::string, ApiResponse> upstream_url(std::string_view route_path, const QueryMap& query,
                                                    const std::optional<std::string>& raw_query,
                                                    const Upstreams& upstreams);

}  // namespace sorvane::proxy
