#include "pagereader/html_document.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "pagereader/document_order.h"

// gumbo parses with the scripting flag unset, so it builds elements from noscript content.
// With the flag set, a noscript start tag that the tree builder acts on (in head or in body)
// makes everything up to the next "</noscript" raw text. We get that result by blanking each
// such content span with spaces (byte offsets stay put, and spaces keep gumbo inside the
// element) and parsing again. Which start tags count can only be told from a parse of the
// text with the earlier spans already blanked, so the spans are settled from the front: a
// first guess comes from a plain text scan, a parse is trusted up to the first place where
// its noscript elements and the blanked spans disagree, that place is corrected, and the
// rest is re-checked by the next parse. Once a parse agrees with every span it is exact.
// Ordinary pages settle in one or two parses; a page built so that each parse settles only
// one more noscript stops when the re-parse budget runs out, keeping the spans found so far.

namespace sorvane::pagereader {
namespace {

constexpr std::size_t kParsedBytesBudget = 64u * 1024 * 1024;  // gumbo reads a few MB a second

bool may_parse_again(int parses, int max_parses, std::size_t page_size) {
  return parses < max_parses && (parses < 2 || (parses + 1) * page_size <= kParsedBytesBudget);
}

GumboOutput* parse(const std::string& text) {
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;  // error records copy the open-element stack; we never read them
  return gumbo_parse_with_options(&options, text.data(), text.size());
}

// Offsets just past each noscript start tag that the tree builder turned into an HTML element.
std::vector<std::size_t> noscript_content_starts(const GumboOutput* output, const std::string& text) {
  std::vector<std::size_t> starts;
  for_each_element(output->document, TemplateContents::visit, [&](const GumboNode* node) {
    const GumboElement& element = node->v.element;
    const GumboStringPiece& tag = element.original_tag;
    if (element.tag != GUMBO_TAG_NOSCRIPT || element.tag_namespace != GUMBO_NAMESPACE_HTML) return;
    // Only where the tag ends matters: after an ignored "</>" gumbo starts the next tag's text there.
    if (tag.length == 0 || tag.data < text.data()) return;
    starts.push_back(static_cast<std::size_t>(tag.data - text.data()) + tag.length);
  });
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  return starts;
}

bool ends_tag_name(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == '/' || c == '>'; }

// Whether `text` holds `tag` at `at` (in any letter case) with a character after it that ends
// a tag name.
bool tag_name_at(const std::string& text, std::size_t at, std::string_view tag) {
  std::size_t after = at + tag.size();
  if (after >= text.size()) return false;
  for (std::size_t i = 0; i < tag.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != tag[i]) return false;
  }
  return ends_tag_name(text[after]);
}

// Where raw text that starts at `from` ends: at the next "</noscript" ending its tag name,
// else at the end of the text.
std::size_t raw_text_end(const std::string& text, std::size_t from) {
  for (std::size_t at = text.find("</", from); at != std::string::npos; at = text.find("</", at + 2)) {
    if (tag_name_at(text, at, "</noscript")) return at;
  }
  return text.size();
}

// Ends of "<noscript" start tags found by text alone, blind to comments, scripts and quoted '>'.
std::vector<std::size_t> scanned_content_starts(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
    if (!tag_name_at(text, at, "<noscript")) continue;
    std::size_t tag_end = text.find('>', at);
    if (tag_end == std::string::npos) break;
    starts.push_back(tag_end + 1);
  }
  return starts;
}

// The source with the raw text after each given content start blanked.
std::string blank_spans(const std::string& source, const std::vector<std::size_t>& starts) {
  std::string text = source;
  for (std::size_t start : starts) {
    std::size_t end = raw_text_end(source, start);
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(start), text.begin() + static_cast<std::ptrdiff_t>(end), ' ');
  }
  return text;
}

// Keeps the settled prefix and adds the parse's later spans, dropping any that would start
// inside an earlier span (they were only seen because that span was not yet blanked).
std::vector<std::size_t> next_spans(const std::string& source, std::vector<std::size_t> settled,
                                    const std::vector<std::size_t>& candidates) {
  std::size_t covered_until = settled.empty() ? 0 : raw_text_end(source, settled.back());
  for (std::size_t start : candidates) {
    if (start < covered_until) continue;
    settled.push_back(start);
    covered_until = raw_text_end(source, start);
  }
  return settled;
}

}  // namespace

HtmlDocument::HtmlDocument(std::string_view text, int max_parses) : source_(text) {
  const std::string original(text);
  std::vector<std::size_t> blanked = next_spans(original, {}, scanned_content_starts(original));
  source_ = blank_spans(original, blanked);
  for (int parses = 1;; ++parses) {
    output_ = parse(source_);
    std::vector<std::size_t> found = noscript_content_starts(output_, source_);
    exact_ = found == blanked;
    if (exact_ || !may_parse_again(parses, max_parses, original.size())) return;
    auto [first_found, first_blanked] = std::mismatch(found.begin(), found.end(), blanked.begin(), blanked.end());
    std::vector<std::size_t> settled(blanked.begin(), first_blanked);
    blanked = next_spans(original, std::move(settled), std::vector<std::size_t>(first_found, found.end()));
    gumbo_destroy_output(&kGumboDefaultOptions, output_);
    output_ = nullptr;
    source_ = blank_spans(original, blanked);
  }
}

HtmlDocument::~HtmlDocument() {
  if (output_ != nullptr) gumbo_destroy_output(&kGumboDefaultOptions, output_);
}

}  // namespace sorvane::pagereader
