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

MetaMap collect_meta_tags(const HtmlDocument& page);

// The first value of the first key that is present; the empty text when none is.
std::string first_meta(const MetaMap& meta, std::initializer_list<std::string_view> keys);

// The text of the first title element, trimmed; empty when the page has none.
std::string title_text(const HtmlDocument& page);

}  // namespace sorvane::pagereader
