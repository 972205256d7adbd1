#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace sorvane::testing {

struct Request {
  std::string method;
  std::string target;  // request target exactly as sent
  std::vector<std::pair<std::string, std::string>> headers;
  // First value of the header (name compared case-insensitively), if sent.
  std::optional<std::string> header(std::string_view name) const;
};

struct Reply {
  int status = 200;
  std::string reason = "OK";
  // Written verbatim, in order, so tests can send odd bytes or leave headers out.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool send_content_length = true;  // Content-Length of the whole body
  std::chrono::milliseconds delay_before_head{0};
  // Body bytes written before the stall and/or cut below take effect.
  std::size_t body_prefix = 0;
  std::chrono::milliseconds stall_after_prefix{0};
  bool close_after_prefix = false;  // drop the connection after the prefix: a body cut half-way
};

Reply redirect(int status, std::string location);
Reply with_content_type(std::string content_type, std::string body, int status = 200);

// A loopback port with nothing listening on it, for connection-refused cases.
std::uint16_t unused_loopback_port();

// A threaded HTTP/1.1 server on 127.0.0.1 with an ephemeral port. Every connection
// serves one request with the handler's scripted reply, then closes.
class LoopbackServer {
 public:
  using Handler = std::function<Reply(const Request&)>;

  explicit LoopbackServer(Handler handler);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string origin() const;  // "http://127.0.0.1:<port>"
  std::vector<Request> requests() const;

 private:
  void accept_loop();
  void serve(int connection);
  bool wait_or_stop(std::chrono::milliseconds duration);  // false when stopping

  Handler handler_;
  int listener_ = -1;
  int wake_pipe_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::thread acceptor_;

  mutable std::mutex mutex_;
  std::condition_variable stopping_cv_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  std::vector<Request> requests_;
};

}  // namespace sorvane::testing
