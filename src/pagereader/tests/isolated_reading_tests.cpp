#include "pagereader/isolated_reading.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "pagereader/html_document.h"

namespace sorvane::pagereader {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string repeated(std::string_view unit, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += unit;
  return text;
}

// No parser process is left behind, finished or not.
void expect_no_child_left() {
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(ReadPageTags, GivesWhatTheParseInThisProcessGives) {
  const std::string pages[] = {
      "<head><title> 題名 </title><meta name=citation_title content='論文'><meta property=og:title content=''>"
      "<noscript><meta name=hidden content=x></noscript></head><body><meta name=DC.Creator content=' 甲 '>",
      "<meta name=a><meta content=b><svg><title>svg</title></svg>",
      "",
      // Larger than a pipe holds at once.
      "<meta name=big content='" + std::string(1 << 20, 'x') + "'>" + repeated("<meta name=k content=v>", 20000),
  };
  for (const std::string& html : pages) {
    auto read = read_page_tags(html, Clock::now() + 10s);
    ASSERT_TRUE(std::holds_alternative<PageTags>(read)) << std::get<ReadingFailure>(read).description;
    HtmlDocument page(html);
    EXPECT_EQ(std::get<PageTags>(read).meta, meta_elements(page)) << html.substr(0, 60);
    EXPECT_EQ(std::get<PageTags>(read).title, title_element_text(page)) << html.substr(0, 60);
  }
  expect_no_child_left();
}

// Nesting whose parse would take half a minute, unchecked by the markup scan.
TEST(ReadPageTags, AParseThatOutlastsTheDeadlineIsStopped) {
  auto read = read_page_tags(repeated("<div>", 100000), Clock::now() + 200ms);
  ASSERT_TRUE(std::holds_alternative<ReadingFailure>(read));
  EXPECT_EQ(std::get<ReadingFailure>(read).description, "the page could not be parsed in the time left");
  expect_no_child_left();
}

// gumbo's teardown recurses once per level: this page would overflow the stack of the process
// that frees it, and past the memory cap the parser fails on its own.
TEST(ReadPageTags, TheCallerOutlivesAParserThatRunsOutOfMemory) {
  const std::string deep = repeated("<span>", 300000) + "<meta name=deep content=found>";
  auto deep_read = read_page_tags(deep, Clock::now() + 20s);
  ASSERT_TRUE(std::holds_alternative<PageTags>(deep_read)) << std::get<ReadingFailure>(deep_read).description;
  EXPECT_EQ(std::get<PageTags>(deep_read).meta, (std::vector<MetaElement>{{"deep", "found"}}));

  auto starved = read_page_tags(repeated("<i></i>", 1000000), Clock::now() + 20s, {.memory_bytes = 4u << 20});
  ASSERT_TRUE(std::holds_alternative<ReadingFailure>(starved));
  EXPECT_EQ(std::get<ReadingFailure>(starved).description, "the page parser stopped without an answer");
  expect_no_child_left();
}

}  // namespace
}  // namespace sorvane::pagereader
