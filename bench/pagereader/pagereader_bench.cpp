// Prints, for nesting bombs and ordinary pages from 100 KB to the 32 MB body limit, how long the
// page reader takes from asking a loopback server to its answer, and how long the markup scan
// alone takes; then, for contrast, how long the parser takes on bombs that the scan keeps from it
// (growing with the square of their size).

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pagereader/fetch_page_meta.h"
#include "pagereader/isolated_reading.h"
#include "pagereader/markup_bounds.h"
#include "testing/loopback_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using sorvane::testing::LoopbackServer;

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string filled(std::string_view unit, std::size_t size, std::string_view prefix = {}) {
  std::string text(prefix);
  text.reserve(size);
  while (text.size() + unit.size() <= size) text += unit;
  return text;
}

// Formatting elements with attributes of their own, left open in a div that then closes: the
// parser keeps them and opens them again later.
std::string lingering_formatting(std::size_t count) {
  std::string text = "<div>";
  for (std::size_t i = 0; i < count; ++i) text += "<b id=" + std::to_string(i) + ">";
  return text + "</div>";
}

std::string crowded_tag(std::size_t attributes) {
  std::string text = "<i";
  for (std::size_t i = 0; i < attributes; ++i) text += " a" + std::to_string(i);
  return text + "></i>";
}

struct Page {
  const char* label;
  std::string_view unit;
  std::string_view prefix;
};

void print_reader_figures(const std::vector<Page>& pages, const std::vector<std::size_t>& sizes) {
  std::printf("%-26s %10s %10s %11s  %s\n", "page", "bytes", "scan ms", "answer ms", "answer");
  for (const Page& page : pages) {
    for (std::size_t size : sizes) {
      const std::string html = filled(page.unit, size, page.prefix);
      auto start = Clock::now();
      sorvane::pagereader::markup_beyond_limits(html);
      double scan = millis(Clock::now() - start);

      LoopbackServer server([&](const sorvane::testing::Request&) {
        return sorvane::testing::with_content_type("text/html; charset=utf-8", html);
      });
      sorvane::http::ClientSettings settings;
      settings.user_agent = "ReaderBench/1.0";
      settings.total_timeout = 18000ms;
      settings.connect_to = {"::127.0.0.1:" + std::to_string(server.port())};
      start = Clock::now();
      auto answer = sorvane::pagereader::fetch_page_meta("http://bench.example/", settings, {{server.port()}});
      double answered = millis(Clock::now() - start);
      std::string summary = answer.status == 200 ? "200 read" : std::to_string(answer.status) + " " + answer.body;
      std::printf("%-26s %10zu %10.1f %11.1f  %s\n", page.label, html.size(), scan, answered, summary.c_str());
    }
  }
}

void print_parser_figures(const char* label, const std::function<std::string(std::size_t)>& page_of,
                          const std::vector<std::size_t>& counts) {
  std::printf("%-26s %10s %10s %11s\n", label, "count", "bytes", "parse ms");
  for (std::size_t count : counts) {
    const std::string html = page_of(count);
    auto start = Clock::now();
    auto read = sorvane::pagereader::read_page_tags(html, Clock::now() + 300s);
    double parsed = millis(Clock::now() - start);
    std::printf("%-26s %10zu %10zu %11.1f  %s\n", "", count, html.size(), parsed,
                std::holds_alternative<sorvane::pagereader::PageTags>(read) ? "parsed" : "failed");
  }
}

}  // namespace

int main() {
  const std::vector<std::size_t> sizes = {100'000, 1'800'000, 8'000'000, sorvane::http::kMaxBodyBytes};
  const std::string deep_prefix = filled("<div>", 20000);
  // Each parse settles one more of these noscript elements, so the parse is repeated up to its limit.
  const std::string chained_prefix =
      filled("<div>", 5000) + filled("<noscript><!--</noscript><textarea>--></noscript><noscript></textarea>", 1050);
  const std::string lingering = lingering_formatting(100);
  const std::string crowded = crowded_tag(5000);
  std::printf("The reader: markup scan, then the parse in a child process when the scan admits the page\n");
  print_reader_figures(
      {
          {"<span> nested", "<span>", ""},
          {"<b><i><u> nested", "<b><i><u>", ""},
          {"<table><tr><td> nested", "<table><tr><td>", ""},
          {"<div> nested", "<div>", ""},
          {"<div> x4000, then flat", "<div></div>", deep_prefix},
          {"noscript chain, then flat", "<div></div>", chained_prefix},
          {"100 formatting left open", lingering, ""},
          {"5,000 attributes a tag", crowded, ""},
          {"ordinary paragraphs", "<p class=para>Some text of an ordinary paragraph, <a href='/x'>a link</a>.</p>\n", ""},
      },
      sizes);

  std::printf("\nThe parser alone (in the child process, no scan), by the number of units\n");
  auto repeats = [](std::string_view unit) {
    return [unit](std::size_t count) { return filled(unit, unit.size() * count); };
  };
  print_parser_figures("<div> nested", repeats("<div>"), {5000, 10000, 20000, 40000});
  print_parser_figures("<b><i><u> nested", repeats("<b><i><u>"), {5000, 10000, 20000});
  print_parser_figures("<span> nested", repeats("<span>"), {100000, 300000});
  print_parser_figures("100 formatting left open", repeats(lingering), {25, 50, 100});
  print_parser_figures("attributes in one tag", crowded_tag, {5000, 10000, 20000});
  return 0;
}
