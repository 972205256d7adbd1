#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "testing/shared_testdata.h"
#include "url.h"

namespace sorvane::url::testing {

// Reads a file of the URL Standard's shared test data. Lone surrogate escapes become U+FFFD
// first, as they do when a browser turns the text into a scalar value string.
nlohmann::json load_wpt_json(std::string_view file_name);

// One failure per line, for a test's failure message.
std::string joined(const std::vector<std::string>& lines);

// The Url record seen through the URL API's getters, for comparison with the test data.
struct UrlView {
  std::string href, protocol, username, password, host, hostname, port, pathname, search, hash;
};
UrlView view_of(const Url& url);

}  // namespace sorvane::url::testing
