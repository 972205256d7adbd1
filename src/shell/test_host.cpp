// The same host as the installed program, with its folders, upstream origins and WebDriver
// access taken from the command line, for end-to-end tests only.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "host_options.h"
#include "run_app.h"

namespace {

constexpr const char* kUsage =
    "usage: sorvane-test-host --profile DIR --config DIR [--cache DIR] [--downloads DIR] [--choose-folder DIR]\n"
    "       [--open-log FILE] [--start-page URL] [--report-load] [--automation]\n"
    "       [--ndl URL] [--cinii URL] [--jstage URL] [--crossref URL] [--connect-to HOST:PORT:ADDR:PORT]...\n"
    "       [--reader-loopback-port PORT]...\n";

std::optional<std::uint16_t> loopback_port(const std::string& text) {
  std::uint16_t port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || port == 0) return std::nullopt;
  return port;
}

}  // namespace

int main(int argc, char** argv) {
  sorvane::shell::HostOptions options = sorvane::shell::installed_options();
  bool has_profile = false, has_config = false, has_cache = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (flag == "--automation") {
      options.automation = true;
      continue;
    }
    if (flag == "--report-load") {
      options.report_load = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::cerr << kUsage;
      return 2;
    }
    const std::string value = argv[++i];
    if (flag == "--profile") {
      options.profile_dir = value;
      has_profile = true;
    } else if (flag == "--config") {
      options.config_dir = value;
      has_config = true;
    } else if (flag == "--cache") {
      options.cache_dir = value;
      has_cache = true;
    } else if (flag == "--downloads") {
      options.download_dir = value;
    } else if (flag == "--choose-folder") {
      options.folder_choice = value;
    } else if (flag == "--open-log") {
      options.open_log = value;
    } else if (flag == "--start-page") {
      options.start_page = value;
    } else if (flag == "--connect-to") {
      options.test_routes.connect_to.push_back(value);
    } else if (flag == "--reader-loopback-port") {
      const auto port = loopback_port(value);
      if (!port) {
        std::cerr << kUsage;
        return 2;
      }
      options.test_routes.page_reader_loopback_ports.insert(*port);
    } else if (flag == "--ndl") {
      options.upstreams.ndl = value;
    } else if (flag == "--cinii") {
      options.upstreams.cinii = value;
    } else if (flag == "--jstage") {
      options.upstreams.jstage = value;
    } else if (flag == "--crossref") {
      options.upstreams.crossref = value;
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (!has_profile || !has_config) {
    std::cerr << kUsage;
    return 2;
  }
  // A test leaves nothing in the user's own folders.
  if (!has_cache) options.cache_dir = options.profile_dir / "cache";
  return sorvane::shell::run_app(options);
}
