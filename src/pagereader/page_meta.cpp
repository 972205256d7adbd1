/*
 * Builds one bibliographic record from a page's meta map and writes it as JSON. Most fields come
 * from first_meta with keys in order of preference and stay empty when none is present; the title
 * alone falls back on text from the page itself. The keys are written in lower case to match those
 * of the map.
 */
#include "pagereader/page_meta.h"

#include <nlohmann/json.hpp>

#include "pagereader/unicode_text.h"

namespace sorvane::pagereader {
namespace {

// The values of the first key present are taken whole; the two keys are not merged.
std::vector<std::string> authors_of(const MetaMap& meta) {
  for (std::string_view key : {"citation_author", "dc.creator"}) {
    auto it = meta.find(key);
    if (it != meta.end()) return it->second;
  }
  return {};
}

std::string pages_of(const MetaMap& meta) {
  std::string first = first_meta(meta, {"citation_firstpage"});
  std::string last = first_meta(meta, {"citation_lastpage"});
  // Pages 12 and 34 give "12-34", 12 alone gives "12", and a last page without a first gives
  // nothing.
  return first.empty() || last.empty() ? first : first + "-" + last;
}

// A journal title decides before the host is looked at, and "books" counts anywhere in the host.
std::string document_type_of(const MetaMap& meta, std::string_view requested_host) {
  if (meta.contains("citation_journal_title")) return "雑誌論文";
  if (requested_host.find("books") != std::string_view::npos) return "書籍";
  return "Web記事";
}

}  // namespace

PageMeta page_meta_from(const MetaMap& meta, const std::string& title_element_text, std::string final_url,
                        std::string_view requested_host) {
  PageMeta page;
  page.authors = authors_of(meta);
  page.document_type = document_type_of(meta, requested_host);
  page.doi = first_meta(meta, {"citation_doi", "dc.identifier"});
  page.issue = first_meta(meta, {"citation_issue", "prism.number"});
  page.journal = first_meta(meta, {"citation_journal_title", "prism.publicationname"});
  page.language = first_meta(meta, {"citation_language", "dc.language"});
  page.pages = pages_of(meta);
  page.publisher = first_meta(meta, {"citation_publisher", "dc.publisher"});
  page.title = first_meta(meta, {"citation_title", "dc.title", "og:title"});
  if (page.title.empty()) page.title = title_element_text;
  page.url = std::move(final_url);
  page.volume = first_meta(meta, {"citation_volume", "prism.volume"});
  // The date's first four characters serve as the year, so "2021/03/15" gives "2021".
  page.year = std::string(
      first_scalar_values(first_meta(meta, {"citation_publication_date", "citation_date", "dc.date"}), 4));
  return page;
}

std::string PageMeta::to_json() const {
  // ordered_json writes keys in the order they are inserted, so the order of these lines is the
  // order of the output.
  nlohmann::ordered_json json;
  json["authors"] = authors;
  json["documentType"] = document_type;
  json["doi"] = doi;
  json["issue"] = issue;
  json["journal"] = journal;
  json["language"] = language;
  json["pages"] = pages;
  json["publisher"] = publisher;
  json["title"] = title;
  json["url"] = url;
  json["volume"] = volume;
  json["year"] = year;
  // replace writes U+FFFD for bytes that are not valid UTF-8, where the default handler would
  // throw.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace sorvane::pagereader
