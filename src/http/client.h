#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sorvane::http {

inline constexpr std::size_t kMaxBodyBytes = 32u * 1024 * 1024;

// The proxy a request to `url` goes through, as the desktop's settings name it: a proxy URL
// libcurl understands ("http://host:port", "socks5h://host:port"), or nullopt when they name
// none. A named proxy is final; nullopt leaves libcurl's own reading of the *_proxy
// environment variables in force.
using ProxyChoice = std::function<std::optional<std::string>(const std::string& url)>;

struct ClientSettings {
  std::string user_agent;
  std::chrono::milliseconds total_timeout{10000};  // connect, send, wait and the whole body
  long max_redirects = 10;
  std::size_t max_body_bytes = kMaxBodyBytes;
  // libcurl CONNECT_TO entries ("HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT"); tests use them to
  // reach loopback servers under ordinary host names.
  std::vector<std::string> connect_to;
  // Off: a redirect is the answer, with its Location, for the caller to judge and follow.
  bool follow_redirects = true;
  // Asked before every connection is opened, with the address it would go to (the proxy's,
  // when the request goes through one); a refusal ends the request with a Failure marked
  // address_refused.
  std::function<bool(const sockaddr& address)> address_guard;
  ProxyChoice proxy_choice;  // asked with each request's URL; none: the environment's variables only
};

// The final answer after redirects.
struct Response {
  std::uint16_t status = 0;
  std::optional<std::string> content_type;  // raw header value, OWS trimmed; nullopt when absent
  std::string final_url;                    // as libcurl reports it
  long redirects_followed = 0;
  std::optional<std::string> location;      // the Location header of a redirect left unfollowed
  std::string body;                         // raw bytes; empty when body_error is set
  std::optional<std::string> body_error;    // the body could not be read whole
};

// No answer head arrived: resolution, connection, TLS, time-out, too many redirects, bad URL.
struct Failure {
  std::string description;
  bool address_refused = false;  // the address guard refused every address of the host
};

enum class BodyPolicy { always, success_only };  // success_only: a non-2xx body is not read

class Client {
 public:
  static std::variant<Client, Failure> create(const ClientSettings& settings);

  // One GET request with the given Accept header and no other header of our own.
  std::variant<Response, Failure> get(const std::string& url, std::string_view accept,
                                      BodyPolicy policy = BodyPolicy::always);

  Client(Client&&) noexcept;
  Client& operator=(Client&&) noexcept;
  ~Client();

 private:
  struct Handle;
  explicit Client(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

}  // namespace sorvane::http
