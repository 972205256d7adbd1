#include "url_test_data.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sorvane::url::testing {
namespace {

int surrogate_at(const std::string& text, std::size_t i) {
  if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return 0;
  const unsigned value = std::stoul(text.substr(i + 2, 4), nullptr, 16);
  if (value >= 0xD800 && value <= 0xDBFF) return 1;
  if (value >= 0xDC00 && value <= 0xDFFF) return 2;
  return 0;
}

std::string replace_lone_surrogates(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '\\') {
      out += text[i++];
      continue;
    }
    const int kind = surrogate_at(text, i);
    if (kind == 1 && surrogate_at(text, i + 6) == 2) {
      out.append(text, i, 12);
      i += 12;
    } else if (kind != 0) {
      out += "\\uFFFD";
      i += 6;
    } else {
      out.append(text, i, 2);
      i += 2;
    }
  }
  return out;
}

}  // namespace

nlohmann::json load_wpt_json(std::string_view file_name) {
  const std::string path = sorvane::testing::shared_testdata("wpt-url") / file_name;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(replace_lone_surrogates(text.str()));
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

UrlView view_of(const Url& url) {
  UrlView view;
  view.href = url.href();
  view.protocol = url.scheme + ":";
  view.username = url.username;
  view.password = url.password;
  view.hostname = url.host.value_or("");
  view.port = url.port ? std::to_string(*url.port) : "";
  view.host = view.port.empty() ? view.hostname : view.hostname + ":" + view.port;
  view.pathname = url.pathname();
  view.search = url.query && !url.query->empty() ? "?" + *url.query : "";
  view.hash = url.fragment && !url.fragment->empty() ? "#" + *url.fragment : "";
  return view;
}

}  // namespace sorvane::url::testing
