#include "pagereader/isolated_reading.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

// The parser runs in a forked copy of the caller. Whatever a page does to it (a recursion that
// overflows the stack, memory without end, hours of work) ends that copy, never the caller. The
// child only parses and writes; the Unicode work on the texts stays with the caller, since a
// forked copy of a threaded program may find a library's lock held by a thread it lacks.

namespace sorvane::pagereader {
namespace {

using Clock = std::chrono::steady_clock;

void append_text(std::string& out, std::string_view text) {
  std::uint64_t size = text.size();
  out.append(reinterpret_cast<const char*>(&size), sizeof size);
  out.append(text);
}

// One length-prefixed payload of length-prefixed texts: the title, then each key and content.
std::string answer_of(const PageTags& tags) {
  std::string payload;
  append_text(payload, tags.title);
  for (const MetaElement& element : tags.meta) {
    append_text(payload, element.key);
    append_text(payload, element.content);
  }
  std::string answer;
  append_text(answer, payload);
  return answer;
}

std::optional<std::string> next_text(std::string_view& payload) {
  std::uint64_t size = 0;
  if (payload.size() < sizeof size) return std::nullopt;
  std::memcpy(&size, payload.data(), sizeof size);
  payload.remove_prefix(sizeof size);
  if (payload.size() < size) return std::nullopt;
  std::string text(payload.substr(0, size));
  payload.remove_prefix(size);
  return text;
}

std::optional<PageTags> tags_of(std::string_view payload) {
  PageTags tags;
  std::optional<std::string> title = next_text(payload);
  if (!title) return std::nullopt;
  tags.title = std::move(*title);
  while (!payload.empty()) {
    std::optional<std::string> key = next_text(payload);
    std::optional<std::string> content = key ? next_text(payload) : std::nullopt;
    if (!content) return std::nullopt;
    tags.meta.push_back({std::move(*key), std::move(*content)});
  }
  return tags;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t written = write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The child starts as large as the caller, so its cap is set that far above the caller's size.
void cap_memory(std::size_t memory_bytes) {
  int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char text[64] = {};
  ssize_t length = read(fd, text, sizeof text - 1);
  close(fd);
  if (length <= 0) return;
  rlim_t own_size = std::strtoull(text, nullptr, 10) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  rlimit limit{own_size + memory_bytes, own_size + memory_bytes};
  setrlimit(RLIMIT_AS, &limit);
}

[[noreturn]] void parse_and_answer(std::string_view html, int out, const ParserBounds& bounds) {
  cap_memory(bounds.memory_bytes);
  prctl(PR_SET_DUMPABLE, 0);  // a page that kills the parser leaves no core file behind
  bool answered = false;
  // Nothing may unwind out of here: the caller's code would go on running in this copy.
  try {
    // Never freed: the tree goes with the process, and gumbo's own teardown recurses once per level.
    auto* page = new HtmlDocument(html, bounds.max_parses);
    answered = write_all(out, answer_of(PageTags{meta_elements(*page), title_element_text(*page)}));
  } catch (...) {
  }
  _exit(answered ? 0 : 1);
}

// The child's whole answer, or the reason there is none. Reading stops at the answer's own
// length rather than at the end of the pipe: a child forked at the same moment by another
// thread may hold a copy of this pipe's write end.
std::variant<std::string, ReadingFailure> answer_from(int in, Clock::time_point deadline, std::size_t max_bytes) {
  std::string received;
  std::optional<std::uint64_t> expected;
  char buffer[65536];
  while (!expected || received.size() < *expected + sizeof *expected) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return ReadingFailure{"the page could not be parsed in the time left"};
    pollfd ready{in, POLLIN, 0};
    int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno != EINTR) return ReadingFailure{std::string("waiting for the page parser failed: ") + std::strerror(errno)};
    if (polled <= 0) continue;
    ssize_t length = read(in, buffer, sizeof buffer);
    if (length < 0 && errno == EINTR) continue;
    if (length <= 0) return ReadingFailure{"the page parser stopped without an answer"};
    received.append(buffer, static_cast<std::size_t>(length));
    if (!expected && received.size() >= sizeof(std::uint64_t)) {
      expected.emplace();
      std::memcpy(&*expected, received.data(), sizeof *expected);
      if (*expected > max_bytes) return ReadingFailure{"the page parser's answer is larger than the page could give"};
    }
  }
  return received.substr(sizeof(std::uint64_t));
}

}  // namespace

std::variant<PageTags, ReadingFailure> read_page_tags(std::string_view html, Clock::time_point deadline,
                                                      const ParserBounds& bounds) {
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return ReadingFailure{"cannot open a pipe to the page parser"};
  pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    parse_and_answer(html, pipe_ends[1], bounds);
  }
  close(pipe_ends[1]);
  if (child < 0) {
    close(pipe_ends[0]);
    return ReadingFailure{"cannot start the page parser"};
  }
  // Entities can make a text a little longer than its markup; every text adds its length prefix.
  const std::size_t max_answer = 4 * html.size() + 4096;
  std::variant<std::string, ReadingFailure> answer = answer_from(pipe_ends[0], deadline, max_answer);
  close(pipe_ends[0]);
  if (std::holds_alternative<ReadingFailure>(answer)) kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (auto* failure = std::get_if<ReadingFailure>(&answer)) return std::move(*failure);
  std::optional<PageTags> tags = tags_of(std::get<std::string>(answer));
  if (!tags) return ReadingFailure{"the page parser's answer is malformed"};
  return std::move(*tags);
}

}  // namespace sorvane::pagereader
