#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The markup scan's model of the elements an HTML parser holds open (see markup_bounds.h): the
// main rules by which the parser closes elements left open, at a constant cost per tag.

namespace sorvane::pagereader::markup {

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

// The traits of the element with that lower-cased name; none for an unknown name.
unsigned traits_of(std::string_view name);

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
  void push(std::string name, unsigned traits, std::string_view tag);

  // Closes the element at `index` and everything opened inside it; `own` is the one among them
  // that its own end tag closes, if any.
  void pop_to(long index, long own = -1);

  // Takes the topmost element of its name out, leaving the elements opened inside it open.
  void remove(long index);

  // The lingering elements that the parser opens again here, no longer lingering.
  std::vector<Lingering> take_lingering();

  // An end tag for an element that only lingers ends it; the last few are looked at.
  void drop_lingering(std::string_view name);

 private:
  struct Entry {
    std::string name;
    unsigned traits;
    long below_same;  // index of the next open element of the same name further down; -1 when none
    bool removed;
    std::string tag;  // formatting elements only
  };

  std::size_t floor() const { return floors_.empty() ? 0 : floors_.back(); }

  void unlink(const Entry& entry);
  void linger(Entry&& entry);
  void forget_lingering_from(std::size_t from);

  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> top_;
  std::vector<std::size_t> specials_, boundaries_;
  std::size_t foreign_roots_ = 0;
  std::size_t removed_ = 0;
  std::vector<Lingering> lingering_;
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> alike_;  // tag -> lingering count
  std::vector<std::size_t> floors_;  // the length of lingering_ as each open marker opened
};

// The elements that a start tag closes by the parser's rules for tags left open, or false when
// the parser ignores the tag.
bool close_for_start_tag(OpenElements& open, std::string_view name, unsigned traits);

// The elements that an end tag closes, or takes out from under those opened inside them.
void close_for_end_tag(OpenElements& open, std::string_view name, unsigned traits);

}  // namespace sorvane::pagereader::markup
