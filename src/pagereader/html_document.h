#pragma once

#include <gumbo.h>

#include <string>
#include <string_view>

namespace sorvane::pagereader {

inline constexpr int kMaxHtmlParses = 16;

// An HTML document parsed as with the scripting flag set: the content of every noscript
// element is raw text, so markup inside it creates no elements. Settling the noscript elements
// may take several parses, at most `max_parses`.
class HtmlDocument {
 public:
  explicit HtmlDocument(std::string_view text, int max_parses = kMaxHtmlParses);
  ~HtmlDocument();
  HtmlDocument(const HtmlDocument&) = delete;
  HtmlDocument& operator=(const HtmlDocument&) = delete;

  const GumboNode* document() const { return output_->document; }
  // False only for a page built so that its noscript elements could not be settled within the
  // re-parse budget; its tree then follows the spans found so far.
  bool exact() const { return exact_; }

 private:
  std::string source_;  // gumbo's tree points into this buffer
  GumboOutput* output_ = nullptr;
  bool exact_ = false;
};

}  // namespace sorvane::pagereader
