/*
 * Keeps the stack of open elements and decides which of them a tag closes. top_ holds the topmost
 * index of each open name and every entry links to the next one of its name below, so a lookup
 * never walks the stack. close_for_start_tag and close_for_end_tag compare such indexes, where
 * higher means opened later and -1 means not open, and pass the chosen one to pop_to or remove.
 * Neither pushes the new element; that is left to the caller.
 */
#include "pagereader/open_elements.h"

#include <algorithm>

namespace sorvane::pagereader::markup {
namespace {

using TraitMap = std::unordered_map<std::string_view, unsigned>;

// Traits are ORed in, so a name gathers those of every list it is in: td ends up with
// kScopeBoundary, kSpecial, kTablePart and kMarker.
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

// A name that is not open gives -1, which must not reach pop_to: its loop would run past the
// bottom of the stack.
void close_if_open(OpenElements& open, long index) {
  if (index >= 0) open.pop_to(index);
}

}  // namespace

unsigned traits_of(std::string_view name) {
  // Built on the first call; the keys view string literals, which last as long as the program.
  static const TraitMap traits = build_traits();
  auto found = traits.find(name);
  return found == traits.end() ? 0 : found->second;
}

void OpenElements::push(std::string name, unsigned traits, std::string_view tag) {
  std::size_t index = entries_.size();
  // try_emplace leaves an existing slot alone, so the older index can be read before it is
  // overwritten. With a div at 2 and a new one at 5, below_same becomes 2 and top_ says 5.
  auto [slot, fresh] = top_.try_emplace(name, index);
  long below = fresh ? -1 : static_cast<long>(slot->second);
  slot->second = index;
  if (traits & kSpecial) specials_.push_back(index);
  if (traits & kScopeBoundary) boundaries_.push_back(index);
  if (traits & kForeignRoot) ++foreign_roots_;
  // Noted before anything inside the marker can linger, so this length divides what came before it
  // from what comes after.
  if (traits & kMarker) floors_.push_back(lingering_.size());
  entries_.push_back({std::move(name), traits, below, false, std::string(traits & kFormatting ? tag : "")});
}

// Works from the top down, unwinding specials_, boundaries_ and floors_ in step with the entries.
// For <b><i></b> the call is pop_to(0, 0): i lingers and b, closed by its own tag, does not.
// Removed entries uncovered at the top go as well, so that current_is sees an open element there.
void OpenElements::pop_to(long index, long own) {
  while (static_cast<long>(entries_.size()) > index) {
    Entry& entry = entries_.back();
    std::size_t at = entries_.size() - 1;
    if (!specials_.empty() && specials_.back() == at) specials_.pop_back();
    if (!boundaries_.empty() && boundaries_.back() == at) boundaries_.pop_back();
    // remove has already unlinked this entry; doing so again would corrupt the chain of its name.
    if (entry.removed) {
      --removed_;
    } else {
      // unlink looks the name up in top_, so it has to run before linger moves the name away.
      unlink(entry);
      if ((entry.traits & kFormatting) && static_cast<long>(at) != own) linger(std::move(entry));
    }
    // Everything inside the marker has been popped by now, so this also forgets what began to
    // linger in this same loop.
    if (entry.traits & kMarker) {
      forget_lingering_from(floors_.back());
      floors_.pop_back();
    }
    entries_.pop_back();
  }
  while (!entries_.empty() && entries_.back().removed) pop_to(current());
}

// The index must be that of the topmost open entry of its name, as unlink rewrites top_ on that
// assumption. depth falls at once through removed_, though the entry keeps its place.
void OpenElements::remove(long index) {
  Entry& entry = entries_[static_cast<std::size_t>(index)];
  unlink(entry);
  entry.removed = true;
  ++removed_;
}

std::vector<OpenElements::Lingering> OpenElements::take_lingering() {
  // With a floor of 2 and four lingering, the last two are handed out and the first two wait for
  // the marker to close.
  std::vector<Lingering> reopened(lingering_.begin() + static_cast<long>(floor()), lingering_.end());
  forget_lingering_from(floor());
  return reopened;
}

void OpenElements::drop_lingering(std::string_view name) {
  constexpr std::size_t kLookBack = 16;
  // The comparison keeps the unsigned subtraction from wrapping when 16 or fewer linger. With 20
  // lingering and a floor of 2, indexes 19 down to 4 are searched.
  std::size_t lowest = std::max(floor(), lingering_.size() > kLookBack ? lingering_.size() - kLookBack : 0);
  for (std::size_t at = lingering_.size(); at > lowest; --at) {
    if (lingering_[at - 1].name != name) continue;
    --alike_.find(lingering_[at - 1].tag)->second;
    lingering_.erase(lingering_.begin() + static_cast<long>(at) - 1);
    return;
  }
}

void OpenElements::unlink(const Entry& entry) {
  if (entry.traits & kForeignRoot) --foreign_roots_;
  if (entry.below_same < 0) {
    top_.erase(entry.name);
  } else {
    top_.find(entry.name)->second = static_cast<std::size_t>(entry.below_same);
  }
}

// Each count in alike_ must match the entries of that tag in lingering_. When a div holding four
// plain b elements closes, three linger and the fourth is simply dropped.
void OpenElements::linger(Entry&& entry) {
  std::size_t& alike = alike_[entry.tag];
  if (alike == 3) return;
  ++alike;
  lingering_.push_back({std::move(entry.name), std::move(entry.tag)});
}

// The counts are lowered first, while the tags are still there to look up.
void OpenElements::forget_lingering_from(std::size_t from) {
  for (std::size_t at = from; at < lingering_.size(); ++at) --alike_.find(lingering_[at].tag)->second;
  lingering_.resize(std::min(from, lingering_.size()));
}

bool close_for_start_tag(OpenElements& open, std::string_view name, unsigned traits) {
  if ((traits & kTablePart) && name != "table" && open.top("table") < 0) return false;  // no table to be part of
  if (traits & kClosesParagraph) {
    long p = open.top("p");
    if (p >= 0 && !open.boundary_above(p)) open.pop_to(p);
  }
  if (name == "li") {
    long li = open.top("li");
    // An li inside a newer list leaves the outer one open: with ul 0, li 1, ul 2, the test is 1 >
    // 2 and nothing closes.
    if (li > open.top_of({"ol", "ul", "menu"})) open.pop_to(li);
  } else if (name == "dd" || name == "dt") {
    long item = open.top_of({"dd", "dt"});
    if (item > open.top("dl")) open.pop_to(item);
  } else if (name == "tr" || name == "tbody" || name == "thead" || name == "tfoot") {
    // With table 0, tbody 1, tr 2, td 3, a new tr closes from 2 up and a new tbody from 1 up.
    long part = name == "tr" ? open.top("tr") : open.top_of({"tbody", "thead", "tfoot"});
    if (part > open.top("table")) open.pop_to(part);
  } else if (name == "td" || name == "th") {
    long cell = open.top_of({"td", "th"});
    if (cell > open.top_of({"tr", "table"})) open.pop_to(cell);
  } else if (name == "table") {
    long table = open.top("table");
    // A table nests only inside a cell or caption of the open one; otherwise it closes that one
    // first.
    if (table >= 0 && open.top_of({"td", "th", "caption"}) < table) open.pop_to(table);
  } else if (name == "a" || name == "nobr" || name == "button" || name == "select") {
    long same = open.top(name);
    // The earlier element counts as ended by its own tag and does not linger, while formatting
    // elements inside it do.
    if (same >= 0 && !open.boundary_above(same)) open.pop_to(same, same);
    if (name == "a") open.drop_lingering(name);
  } else if (name == "option" || name == "optgroup") {
    // The option goes first, which uncovers the optgroup that the next test looks for.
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
  // Which later element blocks the end tag depends on the kind of name. For <b><div></b>, the div
  // is special and stops b from closing; as b is a formatting element it is taken out from under
  // the div. A </span> in the same place is ignored.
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

}  // namespace sorvane::pagereader::markup
