#include "pagereader/markup_bounds.h"

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace sorvane::pagereader {
namespace {

enum Trait : unsigned {
  kVoid = 1u << 0,             // never has content
  kRawText = 1u << 1,          // its content is text up to its own end tag
  kPlainText = 1u << 2,        // everything after it is text
  kNeverOpened = 1u << 3,      // html, head, body: made once by the parser, whatever the tags say
  kSpecial = 1u << 4,          // stops the end tag of an ordinary element from closing past it
  kScopeBoundary = 1u << 5,    // stops the end tag of a special element from closing past it
  kClosesParagraph = 1u << 6,  // its start tag closes an open p
  kTablePart = 1u << 7,        // its end tag is stopped only by a table or template opened inside it
  kForeignRoot = 1u << 8,      // svg and math, inside which a self-closing tag has no content
  kFormatting = 1u << 9,       // reopened by the parser when closed by another's tag; see OpenElements
  kMarker = 1u << 10,          // while open, nothing from before it is reopened; closed, it forgets what was
};

using TraitMap = std::unordered_map<std::string_view, unsigned>;

TraitMap build_traits() {
  TraitMap traits;
  auto add = [&](unsigned trait, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) traits[name] |= trait;
  };
  add(kVoid, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input", "keygen",
              "link", "meta", "param", "source", "track", "wbr"});
  // Not noscript: the parses that settle its content (see HtmlDocument) read it as markup first.
  add(kRawText, {"iframe", "noembed", "noframes", "script", "style", "textarea", "title", "xmp"});
  add(kPlainText, {"plaintext"});
  add(kNeverOpened, {"body", "frameset", "head", "html"});
  add(kScopeBoundary | kSpecial, {"applet", "caption", "marquee", "object", "table", "td", "template", "th"});
  add(kSpecial, {"address", "article", "aside", "blockquote", "button", "center", "colgroup", "dd", "details", "dir",
                 "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4",
                 "h5", "h6", "header", "hgroup", "li", "listing", "main", "menu", "nav", "ol", "p", "pre", "search",
                 "section", "select", "summary", "tbody", "tfoot", "thead", "tr", "ul"});
  add(kClosesParagraph, {"address", "article", "aside", "blockquote", "center", "dd", "details", "dialog", "dir",
                         "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3",
                         "h4", "h5", "h6", "header", "hgroup", "li", "listing", "main", "menu", "nav", "ol", "p",
                         "pre", "search", "section", "summary", "table", "ul"});
  add(kTablePart, {"caption", "table", "tbody", "td", "tfoot", "th", "thead", "tr"});
  add(kForeignRoot, {"math", "svg"});
  add(kFormatting, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
  add(kMarker, {"applet", "caption", "marquee", "object", "td", "template", "th"});
  return traits;
}

unsigned traits_of(std::string_view name) {
  static const TraitMap traits = build_traits();
  auto found = traits.find(name);
  return found == traits.end() ? 0 : found->second;
}

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// The elements the scan holds open, with the topmost entry of every name at hand, so that each
// tag costs the same whatever the depth. An element taken out from under others stays as a
// removed entry until those above it close, which keeps every index in place.
//
// A formatting element (b, i, a, font...) closed by the tag of another element lingers: the
// parser opens a copy of it again at the next text or inline tag, and keeps at most three alike
// (same tag and attributes). Its own end tag, or the closing of a table cell or the like that it
// was opened in, ends that.
class OpenElements {
 public:
  struct Lingering {
    std::string name, tag;
  };

  std::size_t depth() const { return entries_.size() - removed_; }
  bool in_foreign_content() const { return foreign_roots_ > 0; }

  // Index of the topmost open element of that name; -1 when none is open.
  long top(std::string_view name) const {
    auto found = top_.find(name);
    return found == top_.end() ? -1 : static_cast<long>(found->second);
  }
  long top_of(std::initializer_list<std::string_view> names) const {
    long highest = -1;
    for (std::string_view name : names) highest = std::max(highest, top(name));
    return highest;
  }
  bool current_is(std::initializer_list<std::string_view> names) const {
    return !entries_.empty() && std::find(names.begin(), names.end(), entries_.back().name) != names.end();
  }
  long current() const { return static_cast<long>(entries_.size()) - 1; }
  bool special_above(long index) const { return !specials_.empty() && static_cast<long>(specials_.back()) > index; }
  bool boundary_above(long index) const {
    return !boundaries_.empty() && static_cast<long>(boundaries_.back()) > index;
  }

  // `tag` is the start tag's text, by which formatting elements count as alike.
  void push(std::string name, unsigned traits, std::string_view tag) {
    std::size_t index = entries_.size();
    auto [slot, fresh] = top_.try_emplace(name, index);
    long below = fresh ? -1 : static_cast<long>(slot->second);
    slot->second = index;
    if (traits & kSpecial) specials_.push_back(index);
    if (traits & kScopeBoundary) boundaries_.push_back(index);
    if (traits & kForeignRoot) ++foreign_roots_;
    if (traits & kMarker) floors_.push_back(lingering_.size());
    entries_.push_back({std::move(name), traits, below, false, std::string(traits & kFormatting ? tag : "")});
  }

  // Closes the element at `index` and everything opened inside it; `own` is the one among them
  // that its own end tag closes, if any.
  void pop_to(long index, long own = -1) {
    while (static_cast<long>(entries_.size()) > index) {
      Entry& entry = entries_.back();
      std::size_t at = entries_.size() - 1;
      if (!specials_.empty() && specials_.back() == at) specials_.pop_back();
      if (!boundaries_.empty() && boundaries_.back() == at) boundaries_.pop_back();
      if (entry.removed) {
        --removed_;
      } else {
        unlink(entry);
        if ((entry.traits & kFormatting) && static_cast<long>(at) != own) linger(std::move(entry));
      }
      if (entry.traits & kMarker) {
        forget_lingering_from(floors_.back());
        floors_.pop_back();
      }
      entries_.pop_back();
    }
    while (!entries_.empty() && entries_.back().removed) pop_to(current());
  }

  // Takes the topmost element of its name out, leaving the elements opened inside it open.
  void remove(long index) {
    Entry& entry = entries_[static_cast<std::size_t>(index)];
    unlink(entry);
    entry.removed = true;
    ++removed_;
  }

  // The lingering elements that the parser opens again here, no longer lingering.
  std::vector<Lingering> take_lingering() {
    std::vector<Lingering> reopened(lingering_.begin() + static_cast<long>(floor()), lingering_.end());
    forget_lingering_from(floor());
    return reopened;
  }

  // An end tag for an element that only lingers ends it; the last few are looked at.
  void drop_lingering(std::string_view name) {
    constexpr std::size_t kLookBack = 16;
    std::size_t lowest = std::max(floor(), lingering_.size() > kLookBack ? lingering_.size() - kLookBack : 0);
    for (std::size_t at = lingering_.size(); at > lowest; --at) {
      if (lingering_[at - 1].name != name) continue;
      --alike_.find(lingering_[at - 1].tag)->second;
      lingering_.erase(lingering_.begin() + static_cast<long>(at) - 1);
      return;
    }
  }

 private:
  struct Entry {
    std::string name;
    unsigned traits;
    long below_same;  // index of the next open element of the same name further down; -1 when none
    bool removed;
    std::string tag;  // formatting elements only
  };

  std::size_t floor() const { return floors_.empty() ? 0 : floors_.back(); }

  void unlink(const Entry& entry) {
    if (entry.traits & kForeignRoot) --foreign_roots_;
    if (entry.below_same < 0) {
      top_.erase(entry.name);
    } else {
      top_.find(entry.name)->second = static_cast<std::size_t>(entry.below_same);
    }
  }

  void linger(Entry&& entry) {
    std::size_t& alike = alike_[entry.tag];
    if (alike == 3) return;
    ++alike;
    lingering_.push_back({std::move(entry.name), std::move(entry.tag)});
  }

  void forget_lingering_from(std::size_t from) {
    for (std::size_t at = from; at < lingering_.size(); ++at) --alike_.find(lingering_[at].tag)->second;
    lingering_.resize(std::min(from, lingering_.size()));
  }

  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> top_;
  std::vector<std::size_t> specials_, boundaries_;
  std::size_t foreign_roots_ = 0;
  std::size_t removed_ = 0;
  std::vector<Lingering> lingering_;
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> alike_;  // tag -> lingering count
  std::vector<std::size_t> floors_;  // the length of lingering_ as each open marker opened
};

void close_if_open(OpenElements& open, long index) {
  if (index >= 0) open.pop_to(index);
}

// The elements that a start tag closes by the parser's rules for tags left open, or false when
// the parser ignores the tag.
bool close_for_start_tag(OpenElements& open, std::string_view name, unsigned traits) {
  if ((traits & kTablePart) && name != "table" && open.top("table") < 0) return false;  // no table to be part of
  if (traits & kClosesParagraph) {
    long p = open.top("p");
    if (p >= 0 && !open.boundary_above(p)) open.pop_to(p);
  }
  if (name == "li") {
    long li = open.top("li");
    if (li > open.top_of({"ol", "ul", "menu"})) open.pop_to(li);
  } else if (name == "dd" || name == "dt") {
    long item = open.top_of({"dd", "dt"});
    if (item > open.top("dl")) open.pop_to(item);
  } else if (name == "tr" || name == "tbody" || name == "thead" || name == "tfoot") {
    long part = name == "tr" ? open.top("tr") : open.top_of({"tbody", "thead", "tfoot"});
    if (part > open.top("table")) open.pop_to(part);
  } else if (name == "td" || name == "th") {
    long cell = open.top_of({"td", "th"});
    if (cell > open.top_of({"tr", "table"})) open.pop_to(cell);
  } else if (name == "table") {
    long table = open.top("table");
    if (table >= 0 && open.top_of({"td", "th", "caption"}) < table) open.pop_to(table);
  } else if (name == "a" || name == "nobr" || name == "button" || name == "select") {
    long same = open.top(name);
    if (same >= 0 && !open.boundary_above(same)) open.pop_to(same, same);
    if (name == "a") open.drop_lingering(name);
  } else if (name == "option" || name == "optgroup") {
    if (open.current_is({"option"})) close_if_open(open, open.top("option"));
    if (name == "optgroup" && open.current_is({"optgroup"})) close_if_open(open, open.top("optgroup"));
  } else if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
    if (open.current_is({"h1", "h2", "h3", "h4", "h5", "h6"})) open.pop_to(open.current());
  } else if (name == "form") {
    return open.top("form") < 0;
  }
  return true;
}

void close_for_end_tag(OpenElements& open, std::string_view name, unsigned traits) {
  if (traits & (kVoid | kRawText | kNeverOpened)) return;
  long element = open.top(name);
  if (element < 0) {
    if (traits & kFormatting) open.drop_lingering(name);
    return;
  }
  bool stopped = (traits & kTablePart)  ? open.top_of({"table", "template"}) > element
                 : name == "li"         ? open.boundary_above(element) || open.top_of({"ol", "ul"}) > element
                 : (traits & kSpecial)  ? open.boundary_above(element)
                                        : open.special_above(element);
  if (!stopped) {
    open.pop_to(element, element);
  } else if (traits & kFormatting) {
    open.remove(element);
  }
}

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
    if (c == '/' && at + 1 < html.size() && html[at + 1] == '>') return TagEnd{at + 2, true, attributes};
    if (is_tag_space(c) || c == '/') {
      ++at;
      continue;
    }
    ++attributes;
    do ++at;
    while (at < html.size() && !is_tag_space(html[at]) && html[at] != '/' && html[at] != '>' && html[at] != '=');
    while (at < html.size() && is_tag_space(html[at])) ++at;
    if (at >= html.size() || html[at] != '=') continue;
    ++at;
    while (at < html.size() && is_tag_space(html[at])) ++at;
    if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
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
  for (std::size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
    std::size_t after = at + 2 + name.size();
    if (after >= html.size()) break;
    bool same = std::equal(name.begin(), name.end(), html.begin() + static_cast<long>(at) + 2,
                           [](char a, char b) { return a == ascii_lower(b); });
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
  if (html.substr(at + 2, 1) == ">") return at + 3;
  if (html.substr(at + 2, 2) == "->") return at + 4;
  std::size_t close = html.find("-->", at + 2);
  return close == std::string_view::npos ? html.size() : close + 3;
}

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
        attribute_pairs_ += end->attributes < 2 ? 0 : end->attributes * (end->attributes - 1) / 2;
        if (attribute_pairs_ > limits_.max_attribute_pairs) return "tags with too many attributes";
        unsigned traits = traits_of(name);
        // The parser may look through every open element for any tag, an end tag with nothing to close too.
        nesting_work_ += open_.depth();
        if (std::optional<std::string> beyond = nesting_beyond_limit()) return beyond;
        if (is_end) {
          close_for_end_tag(open_, name, traits);
          continue;
        }
        if (traits & kPlainText) break;
        if (traits & kRawText) at = raw_text_end(html_, at, name);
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
    if ((traits & (kVoid | kRawText)) || (self_closing && open_.in_foreign_content())) return std::nullopt;
    if (!close_for_start_tag(open_, name, traits)) return std::nullopt;
    if (!(traits & kSpecial)) {
      if (std::optional<std::string> beyond = reopen_lingering()) return beyond;
    }
    return open_element(std::move(name), traits, tag);
  }

  std::optional<std::string> reopen_lingering() {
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
    if (++elements_ <= limits_.max_elements) return std::nullopt;
    return "more than " + std::to_string(limits_.max_elements) + " elements";
  }

  std::optional<std::string> open_element(std::string name, unsigned traits, std::string_view tag) {
    open_.push(std::move(name), traits, tag);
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
  std::optional<std::string> beyond = scan.run();
  return scan.measures(std::move(beyond));
}

std::optional<std::string> markup_beyond_limits(std::string_view html, const MarkupLimits& limits) {
  return measure_markup(html, limits).beyond;
}

}  // namespace sorvane::pagereader
