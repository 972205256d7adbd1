/*
 * Checks what is read out of a parsed page: the meta elements as a map from lower-cased key to
 * values in document order, the lookup of a value by preferred keys, and the title text.
 * HtmlDocument does the parsing, and the functions under test read its tree. Much of the care goes
 * to noscript, whose content must stay invisible as it does in a browser that runs scripts.
 * Settling where such elements end can take several parses, and exact() tells whether the parses
 * allowed were enough.
 */
#include "pagereader/meta_tags.h"

#include <gtest/gtest.h>

namespace sorvane::pagereader {
namespace {

// The page is gone when this returns, so the map has to own its text and cannot point into the
// parse tree.
MetaMap meta_of(std::string_view html) {
  HtmlDocument page(html);
  return collect_meta_tags(page);
}

TEST(CollectMetaTags, NameComesBeforePropertyEvenWhenEmpty) {
  // An element is filed under one key. The first goes to citation_title and adds no A to og:title;
  // the third has an empty name, which still wins, so C is filed under "" and not og:site_name.
  MetaMap meta = meta_of(
      "<meta name='citation_title' property='og:title' content='A'>"
      "<meta property='og:title' content='B'>"
      "<meta name='' property='og:site_name' content='C'>");
  EXPECT_EQ(meta, (MetaMap{{"citation_title", {"A"}}, {"og:title", {"B"}}, {"", {"C"}}}));
}

TEST(CollectMetaTags, SkipsElementsWithoutKeyOrWithBlankContent) {
  // Skipped elements leave no key behind, not even one with an empty list, so a key in the map has
  // at least one value. Trimming works on the ends alone: the no-break space inside the last value
  // stays.
  MetaMap meta = meta_of(
      "<meta content='no key'>"
      "<meta name='a'>"
      "<meta name='b' content=''>"
      "<meta name='c' content='\xE3\x80\x80\xE3\x80\x80'>"          // ideographic spaces only
      "<meta name='d' content=' \xC2\xA0\t\n'>"                     // no-break space and ASCII blanks
      "<meta name='e' content='\xE3\x80\x80 kept \xC2\xA0value\xC2\xA0'>");
  EXPECT_EQ(meta, (MetaMap{{"e", {"kept \xC2\xA0value"}}}));
}

TEST(CollectMetaTags, LowerCasesKeysByFullCaseMappingWithoutTrimmingThem) {
  // Lowering ASCII letters alone would leave U+0130 as it is. The blank before citation_doi is
  // kept, so that key does not answer a lookup of "citation_doi".
  MetaMap meta = meta_of(
      "<meta name='DC.Creator' content='x'>"
      "<meta name='CITATION_T\xC4\xB0TLE' content='y'>"  // U+0130 maps to i + combining dot
      "<meta name=' citation_doi' content='z'>");
  EXPECT_EQ(meta, (MetaMap{{"dc.creator", {"x"}}, {"citation_ti\xCC\x87tle", {"y"}}, {" citation_doi", {"z"}}}));
}

TEST(CollectMetaTags, KeepsValuesInDocumentOrderWithRepeatsFromHeadAndBody) {
  MetaMap meta = meta_of(
      "<html><head><meta name='citation_author' content='山田 太郎'></head>"
      "<body><p><meta name='Citation_Author' content='Smith, J.'></p>"
      "<meta name='citation_author' content='山田 太郎'></body></html>");
  // Keys that differ in case share one list, and a repeated author is not dropped, since two
  // authors may have the same name.
  EXPECT_EQ(meta["citation_author"], (std::vector<std::string>{"山田 太郎", "Smith, J.", "山田 太郎"}));
}

// With scripting on, noscript content is raw text: nothing inside it becomes an element, and
// it ends only at the first "</noscript" followed by white space, '/' or '>'.
TEST(CollectMetaTags, SeesNothingInsideNoscript) {
  struct Case {
    const char* html;
    MetaMap expected;
  };
  // Elements named a are hidden and those named b must be seen. Raw text knows no comments, so in
  // "<noscript><!--</noscript>-->" the first end tag closes the element and "-->" is plain text.
  // Without an end tag the raw text runs to the end of the page, and the map is empty.
  const Case cases[] = {
      {"<head><noscript><meta name=a content=x></noscript><meta name=b content=y></head>", {{"b", {"y"}}}},
      {"<head><noscript><div><meta name=a content=x></div></noscript><meta name=b content=y></head>", {{"b", {"y"}}}},
      {"<body><noscript><p><meta name=a content=x></p></noscript><meta name=b content=y></body>", {{"b", {"y"}}}},
      {"<noscript><!--</noscript>--><meta name=b content=y>", {{"b", {"y"}}}},
      {"<noscript><script></noscript><meta name=b content=y><script>x</script>", {{"b", {"y"}}}},
      {"<noscript></noscriptx><meta name=a content=x></NOSCRIPT\t><meta name=b content=y>", {{"b", {"y"}}}},
      {"<noscript/><meta name=a content=x></noscript/><meta name=b content=y>", {{"b", {"y"}}}},
      {"<noscript><meta name=a content=x>", {}},
      {"<p></><noscript><meta name=a content=x></noscript><meta name=b content=y>", {{"b", {"y"}}}},
      {"<noscript>1</noscript><meta name=b content=y><noscript><meta name=a content=x></noscript>", {{"b", {"y"}}}},
      // A scripting-off parse sees a second noscript here, but really a textarea holds it.
      {"<noscript><!--</noscript><textarea>--></noscript><noscript></textarea><meta name=b content=y>", {{"b", {"y"}}}},
      {"<table><noscript><meta name=a content=x></noscript><tr><td><meta name=b content=y></table>", {{"b", {"y"}}}},
      // Not noscript elements: inside a comment, inside RCDATA, and in SVG content.
      {"<!-- <noscript> --><meta name=b content=y>", {{"b", {"y"}}}},
      {"<textarea><noscript></textarea><meta name=b content=y>", {{"b", {"y"}}}},
      {"<body><svg><noscript><meta name=b content=y></noscript></svg>", {{"b", {"y"}}}},
  };
  for (const Case& c : cases) {
    HtmlDocument page(c.html);
    // A right map from a page whose noscript elements have not settled would be luck, so both are
    // checked.
    EXPECT_TRUE(page.exact()) << c.html;
    EXPECT_EQ(collect_meta_tags(page), c.expected) << c.html;
  }
}

// Each parse of this page settles one more noscript element than the last.
TEST(CollectMetaTags, NoscriptElementsSettleWithinTheParsesAllowed) {
  std::string chain;
  // Each link hides the start of its second noscript in a textarea, which shows once the first
  // noscript is read as raw text. Five links therefore need more than three parses.
  for (int i = 0; i < 5; ++i) chain += "<noscript><!--</noscript><textarea>--></noscript><noscript></textarea>";
  chain += "<meta name=b content=y>";
  HtmlDocument settled(chain);
  EXPECT_TRUE(settled.exact());
  EXPECT_EQ(collect_meta_tags(settled), (MetaMap{{"b", {"y"}}}));
  // Running out of parses does not throw: the document is still built, and exact() is how a caller
  // learns that its tree may differ from the true one.
  EXPECT_FALSE(HtmlDocument(chain, 3).exact());
  EXPECT_FALSE(HtmlDocument(chain, 1).exact());
}

TEST(CollectMetaTags, IgnoresTemplateContents) {
  // The parser keeps a template's content in its tree, under a template node, so the collector has
  // to pass over it deliberately.
  EXPECT_EQ(meta_of("<template><meta name=a content=x></template><meta name=b content=y>"), (MetaMap{{"b", {"y"}}}));
}

TEST(CollectMetaTags, SurvivesDeepNesting) {
  std::string html;
  // 3000 levels are within the 4096 that markup_beyond_limits accepts by default, so a page this
  // deep can reach the collector and must be read to the bottom.
  for (int i = 0; i < 3000; ++i) html += "<span>";
  html += "<meta name=deep content=found>";
  EXPECT_EQ(meta_of(html), (MetaMap{{"deep", {"found"}}}));
}

TEST(FirstMeta, TakesTheFirstValueOfTheFirstPresentKey) {
  // The order of the keys asked for decides, not that of the map: citation_title is absent and
  // passed over, then dc.title gives its first value. With no match the result is empty, not an
  // error.
  const MetaMap meta{{"dc.title", {"DC 1", "DC 2"}}, {"og:title", {"OG"}}};
  EXPECT_EQ(first_meta(meta, {"citation_title", "dc.title", "og:title"}), "DC 1");
  EXPECT_EQ(first_meta(meta, {"og:title", "dc.title"}), "OG");
  EXPECT_EQ(first_meta(meta, {"citation_title"}), "");
  EXPECT_EQ(first_meta(meta, {}), "");
  EXPECT_EQ(first_meta(MetaMap{}, {"dc.title"}), "");
}

TEST(TitleText, IsTheTrimmedTextOfTheFirstTitleElement) {
  // The entity is decoded, and the ideographic space and line break at the ends go while the inner
  // blanks stay. A missing title and an empty one both give "", so callers cannot tell them apart.
  const std::pair<const char*, const char*> cases[] = {
      {"<title>\xE3\x80\x80 論文 &amp; 題名 \n</title><title>second</title>", "論文 & 題名"},
      {"<head><noscript><title>hidden</title></noscript><title>shown</title></head>", "shown"},
      {"<body><p>no title</p></body>", ""},
      {"<title></title>", ""},
  };
  for (const auto& [html, expected] : cases) {
    HtmlDocument page(html);
    EXPECT_EQ(title_text(page), expected) << html;
  }
}

}  // namespace
}  // namespace sorvane::pagereader
