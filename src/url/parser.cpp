#include <cstddef>
#include <string>

#include "encoding/decode.h"
#include "host.h"
#include "percent_encoding.h"
#include "scheme.h"
#include "url.h"

namespace sorvane::url {
namespace {

constexpr int kEof = -1;

enum class State {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
char ascii_lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c); }

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) { return is_windows_drive_letter(s) && s[1] == ':'; }

bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char third = s[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

bool is_single_dot_segment(std::string_view s) { return s == "." || equals_ignoring_case(s, "%2e"); }

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

// Leading and trailing C0 controls and spaces go, and so do tabs and newlines anywhere;
// invalid UTF-8 becomes U+FFFD, as it would on the way into a scalar value string.
std::string clean_input(std::string_view raw) {
  std::size_t begin = 0;
  std::size_t end = raw.size();
  while (begin < end && static_cast<unsigned char>(raw[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(raw[end - 1]) <= 0x20) --end;
  std::string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    if (raw[i] != '\t' && raw[i] != '\n' && raw[i] != '\r') out += raw[i];
  }
  if (!encoding::is_valid_utf8(out)) out = encoding::utf8_decode_without_bom(out);
  return out;
}

class Parser {
 public:
  Parser(std::string_view input, const Url* base) : input_(clean_input(input)), base_(base) {}

  std::optional<Url> run() {
    for (;; ++p_) {
      if (!step(at(p_))) return std::nullopt;
      if (p_ >= static_cast<std::ptrdiff_t>(input_.size())) break;
    }
    return std::move(url_);
  }

 private:
  int at(std::ptrdiff_t i) const {
    return i >= 0 && i < static_cast<std::ptrdiff_t>(input_.size()) ? static_cast<unsigned char>(input_[i]) : kEof;
  }
  std::string_view remaining() const {
    const auto next = static_cast<std::size_t>(p_ + 1);
    return next < input_.size() ? std::string_view(input_).substr(next) : std::string_view();
  }
  std::string_view rest_from_pointer() const {
    const auto here = static_cast<std::size_t>(p_);
    return here < input_.size() ? std::string_view(input_).substr(here) : std::string_view();
  }
  bool special() const { return special_; }
  void set_scheme(std::string scheme) {
    url_.scheme = std::move(scheme);
    special_ = is_special_scheme(url_.scheme);
  }
  bool is_slash(int c) const { return c == '/' || (c == '\\' && special()); }

  void shorten_path() {
    if (url_.scheme == "file" && url_.path.size() == 1 && is_normalized_windows_drive_letter(url_.path[0])) return;
    if (!url_.path.empty()) url_.path.pop_back();
  }

  void copy_authority_from_base() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
  }

  // Takes the bytes from the pointer up to (not including) the next of `stops` in one piece and
  // leaves the pointer on the last byte taken, so long paths and queries are not stepped byte by byte.
  std::string_view take_run_until(std::string_view stops) {
    const auto start = static_cast<std::size_t>(p_);
    std::size_t end = std::string_view(input_).find_first_of(stops, start);
    if (end == std::string_view::npos) end = input_.size();
    p_ = static_cast<std::ptrdiff_t>(end) - 1;
    return std::string_view(input_).substr(start, end - start);
  }

  // '?' starts the query and '#' the fragment; true when c was one of them.
  bool start_query_or_fragment(int c) {
    if (c == '?') {
      url_.query.emplace();
      state_ = State::query;
      return true;
    }
    if (c == '#') {
      url_.fragment.emplace();
      state_ = State::fragment;
      return true;
    }
    return false;
  }

  // One step of the state machine for code point c; false = failure.
  bool step(int c) {
    switch (state_) {
      case State::scheme_start:
        if (is_ascii_alpha(c)) {
          buffer_ += ascii_lower(c);
          state_ = State::scheme;
        } else {
          state_ = State::no_scheme;
          --p_;
        }
        return true;

      case State::scheme:
        if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
          buffer_ += ascii_lower(c);
        } else if (c == ':') {
          set_scheme(std::move(buffer_));
          buffer_.clear();
          if (url_.scheme == "file") {
            state_ = State::file;
          } else if (special() && base_ && base_->scheme == url_.scheme) {
            state_ = State::special_relative_or_authority;
          } else if (special()) {
            state_ = State::special_authority_slashes;
          } else if (!remaining().empty() && remaining().front() == '/') {
            state_ = State::path_or_authority;
            ++p_;
          } else {
            url_.path.assign(1, std::string());
            url_.opaque_path = true;
            state_ = State::opaque_path;
          }
        } else {
          buffer_.clear();
          state_ = State::no_scheme;
          p_ = -1;
        }
        return true;

      case State::no_scheme:
        if (!base_ || (base_->opaque_path && c != '#')) return false;
        if (base_->opaque_path) {
          set_scheme(base_->scheme);
          url_.path = base_->path;
          url_.opaque_path = true;
          url_.query = base_->query;
          url_.fragment.emplace();
          state_ = State::fragment;
        } else {
          state_ = base_->scheme == "file" ? State::file : State::relative;
          --p_;
        }
        return true;

      case State::special_relative_or_authority:
        if (c == '/' && !remaining().empty() && remaining().front() == '/') {
          state_ = State::special_authority_ignore_slashes;
          ++p_;
        } else {
          state_ = State::relative;
          --p_;
        }
        return true;

      case State::path_or_authority:
        if (c == '/') {
          state_ = State::authority;
        } else {
          state_ = State::path;
          --p_;
        }
        return true;

      case State::relative:
        set_scheme(base_->scheme);
        if (is_slash(c)) {
          state_ = State::relative_slash;
          return true;
        }
        copy_authority_from_base();
        url_.path = base_->path;
        url_.query = base_->query;
        if (!start_query_or_fragment(c) && c != kEof) {
          url_.query.reset();
          shorten_path();
          state_ = State::path;
          --p_;
        }
        return true;

      case State::relative_slash:
        if (special() && (c == '/' || c == '\\')) {
          state_ = State::special_authority_ignore_slashes;
        } else if (c == '/') {
          state_ = State::authority;
        } else {
          copy_authority_from_base();
          state_ = State::path;
          --p_;
        }
        return true;

      case State::special_authority_slashes:
        state_ = State::special_authority_ignore_slashes;
        if (c == '/' && !remaining().empty() && remaining().front() == '/') {
          ++p_;
        } else {
          --p_;
        }
        return true;

      case State::special_authority_ignore_slashes:
        if (c != '/' && c != '\\') {
          state_ = State::authority;
          --p_;
        }
        return true;

      case State::authority:
        return authority_step(c);

      case State::host:
        return host_step(c);

      case State::port:
        return port_step(c);

      case State::file:
        file_step(c);
        return true;

      case State::file_slash:
        if (c == '/' || c == '\\') {
          state_ = State::file_host;
        } else {
          if (base_ && base_->scheme == "file") {
            url_.host = base_->host;
            if (!starts_with_windows_drive_letter(rest_from_pointer()) && !base_->path.empty() &&
                is_normalized_windows_drive_letter(base_->path[0])) {
              url_.path.push_back(base_->path[0]);
            }
          }
          state_ = State::path;
          --p_;
        }
        return true;

      case State::file_host:
        return file_host_step(c);

      case State::path_start:
        if (special()) {
          state_ = State::path;
          if (c != '/' && c != '\\') --p_;
        } else if (!start_query_or_fragment(c) && c != kEof) {
          state_ = State::path;
          if (c != '/') --p_;
        }
        return true;

      case State::path:
        path_step(c);
        return true;

      case State::opaque_path:
        opaque_path_step(c);
        return true;

      case State::query:
        if (c == '#') {
          url_.fragment.emplace();
          state_ = State::fragment;
        } else if (c != kEof) {
          append_percent_encoded(*url_.query, take_run_until("#"), special() ? EncodeSet::special_query : EncodeSet::query);
        }
        return true;

      case State::fragment:
        if (c != kEof) append_percent_encoded(*url_.fragment, take_run_until(""), EncodeSet::fragment);
        return true;
    }
    return false;
  }

  bool authority_step(int c) {
    if (c == '@') {
      if (at_sign_seen_) buffer_.insert(0, "%40");
      at_sign_seen_ = true;
      for (char b : buffer_) {
        if (b == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        append_percent_encoded(password_token_seen_ ? url_.password : url_.username, static_cast<unsigned char>(b),
                               EncodeSet::userinfo);
      }
      buffer_.clear();
    } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
      if (at_sign_seen_ && buffer_.empty()) return false;
      p_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
      buffer_.clear();
      state_ = State::host;
    } else {
      buffer_ += static_cast<char>(c);
    }
    return true;
  }

  bool host_step(int c) {
    if (c == ':' && !inside_brackets_) {
      if (buffer_.empty()) return false;
      url_.host = parse_host(buffer_, !special());
      if (!url_.host) return false;
      buffer_.clear();
      state_ = State::port;
    } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
      --p_;
      if (special() && buffer_.empty()) return false;
      url_.host = parse_host(buffer_, !special());
      if (!url_.host) return false;
      buffer_.clear();
      state_ = State::path_start;
    } else {
      if (c == '[') inside_brackets_ = true;
      if (c == ']') inside_brackets_ = false;
      buffer_ += static_cast<char>(c);
    }
    return true;
  }

  bool port_step(int c) {
    if (is_ascii_digit(c)) {
      buffer_ += static_cast<char>(c);
      return true;
    }
    if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
      if (!buffer_.empty()) {
        unsigned long value = 0;
        for (char d : buffer_) {
          value = value * 10 + static_cast<unsigned long>(d - '0');
          if (value > 65535) return false;
        }
        if (default_port(url_.scheme) == value) {
          url_.port.reset();
        } else {
          url_.port = static_cast<std::uint16_t>(value);
        }
        buffer_.clear();
      }
      state_ = State::path_start;
      --p_;
      return true;
    }
    return false;
  }

  void file_step(int c) {
    set_scheme("file");
    url_.host.emplace();
    if (c == '/' || c == '\\') {
      state_ = State::file_slash;
      return;
    }
    if (base_ && base_->scheme == "file") {
      url_.host = base_->host;
      url_.path = base_->path;
      url_.query = base_->query;
      if (!start_query_or_fragment(c) && c != kEof) {
        url_.query.reset();
        if (!starts_with_windows_drive_letter(rest_from_pointer())) {
          shorten_path();
        } else {
          url_.path.clear();
        }
        state_ = State::path;
        --p_;
      }
      return;
    }
    state_ = State::path;
    --p_;
  }

  bool file_host_step(int c) {
    if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
      --p_;
      if (is_windows_drive_letter(buffer_)) {
        // The drive letter stays in the buffer and becomes the first path segment.
        state_ = State::path;
      } else if (buffer_.empty()) {
        url_.host.emplace();
        state_ = State::path_start;
      } else {
        url_.host = parse_host(buffer_, !special());
        if (!url_.host) return false;
        if (*url_.host == "localhost") url_.host->clear();
        buffer_.clear();
        state_ = State::path_start;
      }
    } else {
      buffer_ += static_cast<char>(c);
    }
    return true;
  }

  void path_step(int c) {
    if (c == kEof || is_slash(c) || c == '?' || c == '#') {
      const bool slash = is_slash(c);
      if (is_double_dot_segment(buffer_)) {
        shorten_path();
        if (!slash) url_.path.emplace_back();
      } else if (is_single_dot_segment(buffer_)) {
        if (!slash) url_.path.emplace_back();
      } else {
        if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) buffer_[1] = ':';
        url_.path.push_back(std::move(buffer_));
      }
      buffer_.clear();
      start_query_or_fragment(c);
      return;
    }
    append_percent_encoded(buffer_, take_run_until(special() ? "/\\?#" : "/?#"), EncodeSet::path);
  }

  void opaque_path_step(int c) {
    if (start_query_or_fragment(c)) return;
    if (c == ' ') {
      const std::string_view rest = remaining();
      const bool before_query_or_fragment = !rest.empty() && (rest.front() == '?' || rest.front() == '#');
      url_.path[0] += before_query_or_fragment ? "%20" : " ";
    } else if (c != kEof) {
      append_percent_encoded(url_.path[0], static_cast<unsigned char>(c), EncodeSet::c0_control);
    }
  }

  std::string input_;
  const Url* base_;
  Url url_;
  State state_ = State::scheme_start;
  std::string buffer_;
  std::ptrdiff_t p_ = 0;
  bool special_ = false;  // cached: asked for nearly every byte
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

}  // namespace

std::optional<Url> parse(std::string_view input, const Url* base) { return Parser(input, base).run(); }

}  // namespace sorvane::url
