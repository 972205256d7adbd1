#pragma once

#include <string_view>

#include "http/client.h"
#include "pagereader/local_address.h"
#include "proxy/api_response.h"

namespace sorvane::pagereader {

// Fetches an http(s) page and answers its bibliographic meta tags as PageMeta JSON. Never
// fails: every failure is an answer with an error status. Local addresses are refused at every
// step: the URL as given, each redirect target and each address a connection would go to;
// `client` gives the agent, time-out and routes, and the reader adds its own guard to them. The
// time-out covers the whole reading, redirects and parse included; a page whose markup is beyond
// the limits of markup_bounds.h is not parsed.
proxy::ApiResponse fetch_page_meta(std::string_view page_url, http::ClientSettings client,
                                   const LoopbackAllowance& allowance = {});

}  // namespace sorvane::pagereader
