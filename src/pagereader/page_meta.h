#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pagereader/meta_tags.h"

namespace sorvane::pagereader {

struct PageMeta {
  std::vector<std::string> authors;
  std::string document_type, doi, issue, journal, language, pages, publisher, title, url, volume, year;

  // Compact JSON with the keys in ascending order, non-ASCII characters as they are.
  std::string to_json() const;
};

// `requested_host` is the lower-cased host of the URL as requested, before any redirect.
PageMeta page_meta_from(const MetaMap& meta, const std::string& title_element_text, std::string final_url,
                        std::string_view requested_host);

}  // namespace sorvane::pagereader
