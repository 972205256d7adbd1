/*
 * Checks how the collected tags, the title text, the final address and the requested host become
 * one bibliographic record. For most fields the record tries keys in a fixed order of preference,
 * whatever their order in the page. Blank values were already dropped when the tags were
 * collected, so a blank preferred tag lets the next key through. The last test fixes the exact
 * JSON that the record is written as.
 */
#include "pagereader/page_meta.h"

#include <gtest/gtest.h>

namespace sorvane::pagereader {
namespace {

// Runs the real parser and collector instead of building the map by hand, so key lower-casing and
// trimming are part of what these tests cover. The host is separate from the fixed address, so a
// test can vary it alone.
PageMeta page_from(std::string_view head, std::string_view host = "example.org") {
  HtmlDocument page(head);
  return page_meta_from(collect_meta_tags(page), title_text(page), "https://example.org/final", host);
}

TEST(PageMeta, AuthorsComeFromCitationAuthorElseDublinCoreCreator) {
  // The two keys are alternatives and are not merged: DC is left out although it stands between A
  // and B.
  EXPECT_EQ(page_from("<meta name=citation_author content='A'><meta name=dc.creator content='DC'>"
                      "<meta name=citation_author content='B'>")
                .authors,
            (std::vector<std::string>{"A", "B"}));
  // Both spellings are lower-cased to dc.creator when collected, so they form one list.
  EXPECT_EQ(page_from("<meta name=DC.CREATOR content='甲'><meta name=Dc.Creator content='乙'>").authors,
            (std::vector<std::string>{"甲", "乙"}));
  EXPECT_TRUE(page_from("<meta name=author content='x'>").authors.empty());
}

TEST(PageMeta, PagesJoinFirstAndLastOnlyWhenBothAreGiven) {
  // Equal pages are not folded, giving "5-5". A first page stands alone, but a last page without a
  // first says too little and gives an empty field.
  const std::pair<const char*, const char*> cases[] = {
      {"<meta name=citation_firstpage content=5><meta name=citation_lastpage content=5>", "5-5"},
      {"<meta name=citation_firstpage content=12><meta name=citation_lastpage content=30>", "12-30"},
      {"<meta name=citation_firstpage content=5>", "5"},
      {"<meta name=citation_lastpage content=9>", ""},
  };
  for (const auto& [head, pages] : cases) EXPECT_EQ(page_from(head).pages, pages) << head;
}

TEST(PageMeta, YearIsTheFirstFourScalarValuesOfTheFirstDate) {
  // citation_date wins over dc.date even when it comes later in the page. Characters are counted,
  // not bytes: four of 𠀋 take 16 bytes in UTF-8. Nothing checks for digits, and a shorter value
  // such as "199" is kept whole.
  const std::pair<const char*, const char*> cases[] = {
      {"<meta name=citation_publication_date content='2019/04/01'><meta name=citation_date content=1999>", "2019"},
      {"<meta name=citation_date content='199'>", "199"},
      {"<meta name=dc.date content='二〇一九年四月'>", "二〇一九"},
      {"<meta name=dc.date content='令和元年'><meta name=citation_date content='2019-05'>", "2019"},
      {"<meta name=dc.date content='𠀋𠀋𠀋𠀋𠀋'>", "𠀋𠀋𠀋𠀋"},
      {"", ""},
  };
  for (const auto& [head, year] : cases) EXPECT_EQ(page_from(head).year, year) << head;
}

TEST(PageMeta, TitleFallsBackThroughMetaKeysToTheTitleElement) {
  // The citation_title holds just blanks, so the collector drops it and og:title is next, ahead of
  // the title element.
  EXPECT_EQ(page_from("<meta name=citation_title content='\xE3\x80\x80 '><meta property=og:title content='OG'>"
                      "<title>Tag</title>")
                .title,
            "OG");
  EXPECT_EQ(page_from("<meta name=dc.title content='DC'><meta property=og:title content='OG'>").title, "DC");
  EXPECT_EQ(page_from("<title> Tag title </title>").title, "Tag title");
}

TEST(PageMeta, FieldsFallBackToTheirSecondKeys) {
  // The values are taken as they stand: an identifier that is no DOI still fills the doi field.
  // prism.publicationName matches because keys are lower-cased when collected.
  PageMeta page = page_from(
      "<meta name=dc.identifier content='urn:isbn:123'><meta name=prism.number content=3>"
      "<meta name=prism.publicationName content='紀要'><meta name=dc.publisher content='P'>"
      "<meta name=prism.volume content=12>");
  EXPECT_EQ(page.doi, "urn:isbn:123");
  EXPECT_EQ(page.issue, "3");
  EXPECT_EQ(page.journal, "紀要");
  EXPECT_EQ(page.publisher, "P");
  EXPECT_EQ(page.volume, "12");
}

TEST(PageMeta, DocumentTypeFollowsTheJournalTagThenTheRequestedHost) {
  struct Case {
    const char* head;
    const char* host;
    const char* type;
  };
  const Case cases[] = {
      {"<meta name=citation_journal_title content=J>", "books.example.jp", "雑誌論文"},
      {"", "books.example.jp", "書籍"},
      {"", "www.googlebooks.example", "書籍"},
      {"<meta name=prism.publicationname content=J>", "books.example.jp", "書籍"},
      {"<meta name=citation_journal_title content=' '>", "books.example.jp", "書籍"},
      {"", "example.org", "Web記事"},
  };
  for (const Case& c : cases) EXPECT_EQ(page_from(c.head, c.host).document_type, c.type) << c.head << " " << c.host;
}

TEST(PageMeta, LanguageIsTheCitationLanguageElseTheDublinCoreOne) {
  // Codes are passed on unchanged, so jpn does not become ja. An http-equiv element has neither
  // name nor property, hence no key, and cannot supply the language.
  const std::pair<const char*, const char*> cases[] = {
      {"<meta name=DC.language content=en><meta name=citation_language content=ja>", "ja"},
      {"<meta name=DC.Language content=jpn>", "jpn"},
      {"<meta name=citation_language content=' '><meta name=dc.language content=eng>", "eng"},
      {"<meta http-equiv=content-language content=fr>", ""},
  };
  for (const auto& [head, language] : cases) EXPECT_EQ(page_from(head).language, language) << head;
}

TEST(PageMeta, SerialisesAllTwelveKeysInOrder) {
  PageMeta page = page_from(
      "<meta name=citation_author content='山田 太郎'><meta name=citation_title content='題 \"名\"'>"
      "<meta name=citation_journal_title content=J><meta name=citation_volume content=1>"
      "<meta name=citation_issue content=2><meta name=citation_firstpage content=3>"
      "<meta name=citation_doi content=10.1/x><meta name=citation_publisher content=P>"
      "<meta name=citation_date content=2020-01><meta name=citation_language content=ja>");
  EXPECT_EQ(page.to_json(),
            R"({"authors":["山田 太郎"],"documentType":"雑誌論文","doi":"10.1/x","issue":"2","journal":"J",)"
            R"("language":"ja","pages":"3","publisher":"P","title":"題 \"名\"","url":"https://example.org/final","volume":"1",)"
            R"("year":"2020"})");
  // A page without any tags still gives all the keys, with empty strings and an empty list, so
  // readers of the JSON need not test for missing ones.
  EXPECT_EQ(page_from("not html at all").to_json(),
            R"({"authors":[],"documentType":"Web記事","doi":"","issue":"","journal":"","language":"",)"
            R"("pages":"","publisher":"","title":"","url":"https://example.org/final","volume":"","year":""})");
}

}  // namespace
}  // namespace sorvane::pagereader
