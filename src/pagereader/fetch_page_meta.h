#pragma once

#include <string_view>

#include "http/client.h"
#include "proxy/api_response.h"

namespace sorvane::pagereader {

// Fetches an http(s) page through the caller's client and answers its bibliographic meta tags
// as PageMeta JSON. Never fails: every failure is an answer with an error status.
proxy::ApiResponse fetch_page_meta(std::string_view page_url, http::Client& client);

}  // namespace sorvane::pagereader
