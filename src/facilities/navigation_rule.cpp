#include "navigation_rule.h"

namespace sorvane::facilities {
namespace {

// The origin must be followed by the path, so "sorvane://localhost.evil/" never passes.
bool within(std::string_view uri, std::string_view origin) {
  return uri.size() > origin.size() && uri.starts_with(origin) && uri[origin.size()] == '/';
}

}  // namespace

Navigation judge_navigation(std::string_view uri, std::string_view private_origin, bool followed_link) {
  if (uri == "about:blank" || uri == "about:srcdoc") return Navigation::stay;
  if (within(uri, private_origin)) return Navigation::stay;
  if (uri.starts_with("blob:") && within(uri.substr(5), private_origin)) return Navigation::stay;
  const bool web = uri.starts_with("http://") || uri.starts_with("https://");
  return web && followed_link ? Navigation::open_outside : Navigation::refuse;
}

}  // namespace sorvane::facilities
