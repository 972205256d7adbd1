#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pagereader/html_document.h"

namespace sorvane::pagereader {

// Lower-cased meta key -> its trimmed, non-empty values in document order.
using MetaMap = std::map<std::string, std::vector<std::string>, std::less<>>;

// A meta element's key attribute (name, else property) and content, as the page gives them.
struct MetaElement {
  std::string key;
  std::string content;
  bool operator==(const MetaElement&) const = default;
};

// Every meta element with a key attribute and a content attribute, in document order.
std::vector<MetaElement> meta_elements(const HtmlDocument& page);

// The map of the given elements: keys lower-cased, contents trimmed, blank contents left out.
MetaMap meta_map(const std::vector<MetaElement>& elements);

MetaMap collect_meta_tags(const HtmlDocument& page);

// The first value of the first key that is present; the empty text when none is.
std::string first_meta(const MetaMap& meta, std::initializer_list<std::string_view> keys);

// The text of the first title element as it stands; empty when the page has none.
std::string title_element_text(const HtmlDocument& page);

// The text of the first title element, trimmed; empty when the page has none.
std::string title_text(const HtmlDocument& page);

}  // namespace sorvane::pagereader
