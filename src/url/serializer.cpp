#include <string>

#include "scheme.h"
#include "url.h"

namespace sorvane::url {

bool Url::is_special() const { return is_special_scheme(scheme); }

std::string Url::pathname() const {
  if (opaque_path) return path.empty() ? std::string() : path.front();
  std::string out;
  for (const auto& segment : path) {
    out += '/';
    out += segment;
  }
  return out;
}

std::string Url::href() const {
  std::string out = scheme;
  out += ':';
  if (host) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) {
        out += ':';
        out += password;
      }
      out += '@';
    }
    out += *host;
    if (port) {
      out += ':';
      out += std::to_string(*port);
    }
  } else if (!opaque_path && path.size() > 1 && path.front().empty()) {
    // Keeps a path that starts with an empty segment from reading back as an authority.
    out += "/.";
  }
  out += pathname();
  if (query) {
    out += '?';
    out += *query;
  }
  if (fragment) {
    out += '#';
    out += *fragment;
  }
  return out;
}

}  // namespace sorvane::url
