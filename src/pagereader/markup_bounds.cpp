/*
 * Estimates in one pass, without building a tree, how costly a page would be to parse. The scan
 * jumps from one '<' to the next, skips comments and raw text, and plays the tags against a stack
 * of open elements while adding up elements, nesting work and attribute pairs. It stops at the
 * first limit passed and returns the reason together with the counts reached so far. A tag the
 * text leaves unfinished ends the scan without a reason.
 */
#include "pagereader/markup_bounds.h"

#include <algorithm>
#include <vector>

#include "pagereader/open_elements.h"

namespace sorvane::pagereader {
namespace {

using namespace markup;

bool is_tag_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool ends_tag_name(char c) { return is_tag_space(c) || c == '/' || c == '>'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

struct TagEnd {
  std::size_t after;  // just past the closing '>'
  bool self_closing;
  std::uint64_t attributes;
};

// Where the tag whose attributes start at `at` ends; nullopt when the text ends first, so the
// tag is never made.
std::optional<TagEnd> tag_end(std::string_view html, std::size_t at) {
  std::uint64_t attributes = 0;
  while (at < html.size()) {
    char c = html[at];
    if (c == '>') return TagEnd{at + 1, false, attributes};
    // The slash counts only right before '>' and outside a value: in <a href=x/> the unquoted
    // value takes the slash, so the tag is not self-closing.
    if (c == '/' && at + 1 < html.size() && html[at + 1] == '>') return TagEnd{at + 2, true, attributes};
    if (is_tag_space(c) || c == '/') {
      ++at;
      continue;
    }
    // For "a b=1>" this counts a, finds no '=' after the space, then counts b and skips its value,
    // giving 2. Repeated names count again.
    ++attributes;
    // The first character is taken unchecked, so a stray '=' begins a name and the loop moves
    // forward.
    do ++at;
    while (at < html.size() && !is_tag_space(html[at]) && html[at] != '/' && html[at] != '>' && html[at] != '=');
    while (at < html.size() && is_tag_space(html[at])) ++at;
    if (at >= html.size() || html[at] != '=') continue;
    ++at;
    while (at < html.size() && is_tag_space(html[at])) ++at;
    if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
      // Only the same quote character ends the value, so a '>' inside quotes does not end the tag.
      at = html.find(html[at], at + 1);
      if (at == std::string_view::npos) return std::nullopt;
      ++at;
    } else {
      while (at < html.size() && !is_tag_space(html[at]) && html[at] != '>') ++at;
    }
  }
  return std::nullopt;
}

// The start of the end tag "</name" that closes raw text begun at `from`; the end of the text if none.
std::size_t raw_text_end(std::string_view html, std::size_t from, std::string_view name) {
  // The name must come in lower case, since only the page's side is lowered. The result points at
  // the "</", so the scan goes on to read the end tag as a normal tag.
  for (std::size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
    std::size_t after = at + 2 + name.size();
    if (after >= html.size()) break;
    bool same = std::equal(name.begin(), name.end(), html.begin() + static_cast<long>(at) + 2,
                           [](char a, char b) { return a == ascii_lower(b); });
    // The character after the name must end it, so "</scripts>" does not close a script.
    if (same && ends_tag_name(html[after])) return at;
  }
  return html.size();
}

// Just past the comment or other markup declaration that starts at `at`, after its "<!".
std::size_t declaration_end(std::string_view html, std::size_t at) {
  if (html.substr(at, 2) != "--") {
    std::size_t close = html.find('>', at);
    return close == std::string_view::npos ? html.size() : close + 1;
  }
  // "<!-->" and "<!--->" are complete comments. Without these two cases the search below would run
  // on to a later "-->" and hide the tags between.
  if (html.substr(at + 2, 1) == ">") return at + 3;
  if (html.substr(at + 2, 2) == "->") return at + 4;
  std::size_t close = html.find("-->", at + 2);
  return close == std::string_view::npos ? html.size() : close + 3;
}

// Holds the state of one walk. The text and the limits are not copied, so both must outlive the
// scan.
class Scan {
 public:
  Scan(std::string_view html, const MarkupLimits& limits) : html_(html), limits_(limits) {}

  std::optional<std::string> run() {
    std::size_t at = 0;
    for (std::size_t next; (next = html_.find('<', at)) != std::string_view::npos && next + 1 < html_.size();) {
      if (next > at) {
        if (std::optional<std::string> beyond = reopen_lingering()) return beyond;  // text reopens them
      }
      const std::size_t tag_start = next;
      at = next + 1;
      char c = html_[at];
      if (c == '!') {
        at = declaration_end(html_, at + 1);
      } else if (c == '?' || (c == '/' && !(at + 1 < html_.size() && is_ascii_letter(html_[at + 1])))) {
        // These forms act as comments up to the next '>' and make no element. A '<' before some
        // other character, such as a space, matches no branch and stays text.
        std::size_t close = html_.find('>', at);
        at = close == std::string_view::npos ? html_.size() : close + 1;
      } else if (c == '/' || is_ascii_letter(c)) {
        bool is_end = c == '/';
        std::size_t name_end = is_end ? at + 1 : at;
        std::string name;
        while (name_end < html_.size() && !ends_tag_name(html_[name_end])) name += ascii_lower(html_[name_end++]);
        std::optional<TagEnd> end = tag_end(html_, name_end);
        if (!end) break;
        at = end->after;
        // Comparing the attributes of a tag with each other grows with the square of their number:
        // 4 attributes add 6 pairs, 100 add 4950. The sum runs over the whole page.
        attribute_pairs_ += end->attributes < 2 ? 0 : end->attributes * (end->attributes - 1) / 2;
        if (attribute_pairs_ > limits_.max_attribute_pairs) return "tags with too many attributes";
        unsigned traits = traits_of(name);
        // The parser may look through every open element for any tag, an end tag with nothing to close too.
        nesting_work_ += open_.depth();
        // The depth is added before the tag changes the stack: a tag met at depth 500 adds 500, so
        // many tags at a moderate depth can reach the limit as well as a few very deep ones.
        if (std::optional<std::string> beyond = nesting_beyond_limit()) return beyond;
        if (is_end) {
          close_for_end_tag(open_, name, traits);
          continue;
        }
        // After such a start tag the rest of the page is text, so no later tag can count.
        if (traits & kPlainText) break;
        if (traits & kRawText) at = raw_text_end(html_, at, name);
        // The tag is cut at its own end, not at the current position, which raw text may have
        // moved far ahead.
        std::string_view tag = html_.substr(tag_start, end->after - tag_start);
        if (std::optional<std::string> beyond = start_tag(std::move(name), traits, end->self_closing, tag)) return beyond;
      }
    }
    return std::nullopt;
  }

  MarkupMeasures measures(std::optional<std::string> beyond) const {
    return {std::move(beyond), elements_, nesting_work_, attribute_pairs_};
  }

 private:
  std::optional<std::string> start_tag(std::string name, unsigned traits, bool self_closing, std::string_view tag) {
    if (traits & kNeverOpened) return std::nullopt;
    if (std::optional<std::string> beyond = count_element()) return beyond;
    // These elements count but never join the stack, as they hold no child elements. Outside
    // foreign content a self-closing slash has no effect, so <div/> goes on to be opened.
    if ((traits & (kVoid | kRawText)) || (self_closing && open_.in_foreign_content())) return std::nullopt;
    if (!close_for_start_tag(open_, name, traits)) return std::nullopt;
    // Lingering formatting elements are reopened before the new element is pushed, so that they
    // become its ancestors. Special elements do not bring them back.
    if (!(traits & kSpecial)) {
      if (std::optional<std::string> beyond = reopen_lingering()) return beyond;
    }
    return open_element(std::move(name), traits, tag);
  }

  std::optional<std::string> reopen_lingering() {
    // Reopened elements have no tag of their own at this place, so a short page can make many of
    // them. Each is charged like a tag, at the depth the one before it left: three from depth 10
    // add 10, 11 and 12.
    for (OpenElements::Lingering& element : open_.take_lingering()) {
      if (std::optional<std::string> beyond = count_element()) return beyond;
      nesting_work_ += open_.depth();
      if (std::optional<std::string> beyond = nesting_beyond_limit()) return beyond;
      if (std::optional<std::string> beyond = open_element(std::move(element.name), kFormatting, element.tag)) {
        return beyond;
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> count_element() {
    // Exactly the maximum is still allowed; the next element is refused.
    if (++elements_ <= limits_.max_elements) return std::nullopt;
    return "more than " + std::to_string(limits_.max_elements) + " elements";
  }

  std::optional<std::string> open_element(std::string name, unsigned traits, std::string_view tag) {
    open_.push(std::move(name), traits, tag);
    // The check follows the push, so the depth includes the new element.
    if (open_.depth() <= limits_.max_depth) return std::nullopt;
    return "elements nested more than " + std::to_string(limits_.max_depth) + " deep";
  }

  std::optional<std::string> nesting_beyond_limit() const {
    if (nesting_work_ <= limits_.max_nesting_work) return std::nullopt;
    return "elements nested too deeply for their number";
  }

  std::string_view html_;
  const MarkupLimits& limits_;
  OpenElements open_;
  std::size_t elements_ = 0;
  std::uint64_t nesting_work_ = 0;
  std::uint64_t attribute_pairs_ = 0;
};

}  // namespace

MarkupMeasures measure_markup(std::string_view html, const MarkupLimits& limits) {
  Scan scan(html, limits);
  // The walk must finish before the measures are read, since it fills the counters. After an early
  // stop they cover only the part scanned.
  std::optional<std::string> beyond = scan.run();
  return scan.measures(std::move(beyond));
}

std::optional<std::string> markup_beyond_limits(std::string_view html, const MarkupLimits& limits) {
  return measure_markup(html, limits).beyond;
}

}  // namespace sorvane::pagereader
