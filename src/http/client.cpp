#include "http/client.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace sorvane::http {
namespace {

bool starts_with_icase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

std::string_view trim_ows(std::string_view value) {
  auto is_ows = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!value.empty() && is_ows(value.front())) value.remove_prefix(1);
  while (!value.empty() && is_ows(value.back())) value.remove_suffix(1);
  return value;
}

// libcurl follows every 3xx answer that carries a Location header; anything else is final.
bool is_followed_redirect(long status) { return status >= 300 && status <= 399; }

// What one transfer has seen so far. Header blocks restart at every status line, so after
// redirects and interim 1xx answers the fields describe the last head received.
struct Transfer {
  std::size_t max_body_bytes;
  BodyPolicy policy;
  bool following;
  long status = 0;
  bool head_complete = false;
  std::optional<std::string> location;
  std::optional<std::string> content_type;
  std::string body;
  bool body_too_large = false;
  bool body_skipped = false;

  bool final_head_arrived() const {
    return head_complete && status >= 200 && !(following && location && is_followed_redirect(status));
  }
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (starts_with_icase(line, "HTTP/")) {
    transfer.head_complete = false;
    transfer.location.reset();
    transfer.content_type.reset();
    std::size_t space = line.find(' ');
    transfer.status = space == std::string_view::npos ? 0 : std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
  } else if (trim_ows(line).empty()) {
    transfer.head_complete = true;
  } else if (starts_with_icase(line, "content-type:")) {
    if (!transfer.content_type) transfer.content_type = std::string(trim_ows(line.substr(13)));
  } else if (starts_with_icase(line, "location:")) {
    if (!transfer.location) transfer.location = std::string(trim_ows(line.substr(9)));
  }
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::size_t length = size * count;
  if (transfer.policy == BodyPolicy::success_only && (transfer.status < 200 || transfer.status > 299)) {
    transfer.body_skipped = true;
    return 0;  // stops the transfer: the caller does not want this body
  }
  if (transfer.body.size() + length > transfer.max_body_bytes) {
    transfer.body_too_large = true;
    return 0;
  }
  transfer.body.append(data, length);
  return length;
}

struct Guard {
  std::function<bool(const sockaddr&)> allows;
  bool refused = false;
};

curl_socket_t open_guarded_socket(void* user, curlsocktype, curl_sockaddr* address) {
  auto& guard = *static_cast<Guard*>(user);
  if (!guard.allows(address->addr)) {
    guard.refused = true;
    return CURL_SOCKET_BAD;
  }
  return socket(address->family, address->socktype, address->protocol);
}

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct Client::Handle {
  CURL* easy = nullptr;
  curl_slist* connect_to = nullptr;
  curl_slist* request_headers = nullptr;
  std::size_t max_body_bytes = kMaxBodyBytes;
  bool follow_redirects = true;
  std::unique_ptr<Guard> guard;
  ProxyChoice proxy_choice;
  char error_buffer[CURL_ERROR_SIZE] = {};

  ~Handle() {
    curl_easy_cleanup(easy);
    curl_slist_free_all(connect_to);
    curl_slist_free_all(request_headers);
  }

  std::string describe(CURLcode code) const {
    std::string description = curl_easy_strerror(code);
    if (error_buffer[0] != '\0') description += ": " + std::string(error_buffer);
    return description;
  }
};

Client::Client(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;
Client::~Client() = default;

std::variant<Client, Failure> Client::create(const ClientSettings& settings) {
  init_curl_once();
  auto handle = std::make_unique<Handle>();
  handle->easy = curl_easy_init();
  if (handle->easy == nullptr) return Failure{"cannot create an HTTP client handle"};
  handle->max_body_bytes = settings.max_body_bytes;
  handle->follow_redirects = settings.follow_redirects;
  handle->proxy_choice = settings.proxy_choice;
  for (const auto& entry : settings.connect_to) {
    curl_slist* grown = curl_slist_append(handle->connect_to, entry.c_str());
    if (grown == nullptr) return Failure{"out of memory while configuring the HTTP client"};
    handle->connect_to = grown;
  }
  CURL* easy = handle->easy;
  CURLcode code = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(easy, option, value);
  };
  set(CURLOPT_ERRORBUFFER, handle->error_buffer);
  set(CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM-based resolver time-outs
  set(CURLOPT_USERAGENT, settings.user_agent.c_str());
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(settings.total_timeout.count()));
  set(CURLOPT_FOLLOWLOCATION, settings.follow_redirects ? 1L : 0L);
  set(CURLOPT_MAXREDIRS, settings.max_redirects);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_PATH_AS_IS, 1L);  // the URL parser has already normalised the path
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (handle->connect_to != nullptr) set(CURLOPT_CONNECT_TO, handle->connect_to);
  if (settings.address_guard) {
    handle->guard = std::make_unique<Guard>(Guard{settings.address_guard});
    set(CURLOPT_OPENSOCKETFUNCTION, open_guarded_socket);
    set(CURLOPT_OPENSOCKETDATA, handle->guard.get());
  }
  set(CURLOPT_HEADERFUNCTION, on_header);
  set(CURLOPT_WRITEFUNCTION, on_body);
  if (code != CURLE_OK) return Failure{handle->describe(code)};
  return Client(std::move(handle));
}

std::variant<Response, Failure> Client::get(const std::string& url, std::string_view accept, BodyPolicy policy) {
  CURL* easy = handle_->easy;
  handle_->error_buffer[0] = '\0';
  curl_slist_free_all(handle_->request_headers);
  handle_->request_headers = curl_slist_append(nullptr, ("Accept: " + std::string(accept)).c_str());
  if (handle_->request_headers == nullptr) return Failure{"out of memory while building the request"};

  Transfer transfer{handle_->max_body_bytes, policy, handle_->follow_redirects};
  if (handle_->guard) handle_->guard->refused = false;
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, handle_->request_headers);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  // The desktop has already weighed its exceptions for this URL, so the environment's no_proxy
  // list must not undo a proxy it named.
  const std::optional<std::string> proxy = handle_->proxy_choice ? handle_->proxy_choice(url) : std::nullopt;
  curl_easy_setopt(easy, CURLOPT_PROXY, proxy ? proxy->c_str() : nullptr);
  curl_easy_setopt(easy, CURLOPT_NOPROXY, proxy ? "" : nullptr);
  CURLcode code = curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  if (code == CURLE_OK) code = curl_easy_perform(easy);

  bool answered = code == CURLE_OK || (code != CURLE_TOO_MANY_REDIRECTS && transfer.final_head_arrived());
  if (!answered) return Failure{handle_->describe(code), code == CURLE_COULDNT_CONNECT && handle_->guard && handle_->guard->refused};

  Response response;
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<std::uint16_t>(status > 0 ? status : transfer.status);
  response.content_type = std::move(transfer.content_type);
  char* effective_url = nullptr;
  curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective_url);
  response.final_url = effective_url != nullptr ? effective_url : url;
  curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &response.redirects_followed);
  if (!handle_->follow_redirects && is_followed_redirect(response.status)) response.location = std::move(transfer.location);
  if (code == CURLE_OK || transfer.body_skipped) {
    if (code == CURLE_OK) response.body = std::move(transfer.body);
    return response;
  }
  response.body_error = transfer.body_too_large
                            ? "response body is larger than " + std::to_string(handle_->max_body_bytes) + " bytes"
                            : handle_->describe(code);
  return response;
}

}  // namespace sorvane::http
