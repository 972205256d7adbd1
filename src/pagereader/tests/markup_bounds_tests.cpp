/*
 * Checks the scan that decides, before any parse, whether a page would cost the parser too much:
 * markup_beyond_limits gives nothing for an acceptable page and otherwise a sentence naming the
 * limit passed. The tests build pages by repeating small units of markup, since cost grows with
 * repetition. The scan has to err on neither side, so pages that nest without looking like it must
 * be reported, while untidy but ordinary pages must pass. For the latter, parsed_depth measures
 * the tree that the parser really builds and serves as the reference. Limits are set for a single
 * call where a test needs an exact boundary, and the defaults apply elsewhere.
 */
#include "pagereader/markup_bounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "pagereader/html_document.h"

namespace sorvane::pagereader {
namespace {

std::string repeated(std::string_view unit, std::size_t count) {
  std::string text;
  // The largest page here is 300000 units of 16 bytes, 4.8 MB, so the space is taken once instead
  // of by repeated growth.
  text.reserve(unit.size() * count);
  for (std::size_t i = 0; i < count; ++i) text += unit;
  return text;
}

// The depth of the parser's own tree, walked without recursion.
std::size_t parsed_depth(std::string_view html) {
  HtmlDocument page(html);
  std::size_t deepest = 0;
  // The document node has depth 0, so html is at 1 and body at 2. The vector serves as a stack,
  // which keeps a tree thousands of levels deep off the call stack.
  std::vector<std::pair<const GumboNode*, std::size_t>> pending{{page.document(), 0}};
  while (!pending.empty()) {
    // The binding copies the pair, so node and depth stay valid after pop_back and the pushes
    // below.
    auto [node, depth] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, depth);
    // A node's v is a union: child lists exist just for these three types, and reading one from a
    // text or comment node would misread its data. The depth is recorded before this check, so a
    // text leaf counts as a level.
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE && node->type != GUMBO_NODE_DOCUMENT) continue;
    const GumboVector& children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) pending.push_back({static_cast<const GumboNode*>(children.data[i]), depth + 1});
  }
  return deepest;
}

TEST(MarkupBeyondLimits, NestingBombsAreFoundAtEverySize) {
  const char* units[] = {"<span>", "<b><i><u>", "<table><tr><td>", "<div>", "<div/>", "<font color=red>", "<svg><g>"};
  for (const char* unit : units) {
    // Even the smallest count passes 4096 when a unit leaves one element open. "<div/>" does so
    // too, because HTML ignores the slash on an element that is not void.
    for (std::size_t count : {5000u, 20000u, 300000u}) {
      std::optional<std::string> beyond = markup_beyond_limits(repeated(unit, count));
      ASSERT_TRUE(beyond) << unit << " x " << count;
      EXPECT_EQ(*beyond, "elements nested more than 4096 deep") << unit;
    }
  }
}

// End tags that the parser ignores leave the elements open; the scan must not take them as closing.
TEST(MarkupBeyondLimits, EndTagsThatCloseNothingDoNotHideNesting) {
  // Each unit leaves at least one element open, so 5000 of them pass 4096. In "<span><div></span>"
  // the parser meets the div first and drops the end tag; in "<li><ul></li>" the ul bars the way
  // to the li.
  const char* units[] = {"<span><div></span>", "<b><div></b>", "<a><div>x</a>", "<em></x>", "<li><ul></li>",
                         "<td><div>"};
  for (const char* unit : units) EXPECT_TRUE(markup_beyond_limits(repeated(unit, 5000))) << unit;
}

TEST(MarkupBeyondLimits, ElementsLeftOpenAsOrdinaryPagesLeaveThemAreClosedAsTheParserDoes) {
  // Repeated, these stay shallow because the parser closes elements by itself: a second "<p>" ends
  // the first, a new "<a>" ends the open one, and a "<table>" directly inside a table ends that
  // table.
  const char* units[] = {
      "<p>paragraph",
      "<li>item",
      "<ul><li>a<li>b</ul>",
      "<dl><dt>term<dd>definition</dl>",
      "<table><tr><td>a<td>b<tr><td>c</table>",
      "<table><thead><tr><th>h<tbody><tr><td>d</table>",
      "<select><option>a<option>b<optgroup><option>c</select>",
      "<a href=x>link ",
      "<h2>heading<h3>sub",
      "<form><input name=q><form>",
      "<table>",
      "<div><p>text</div>",
      "<b><p>bold</b> text</p>",
      "<i><p>italic</i></p>",
      "<b><div>x</b></div>",
      "<div><td>cell</div>",
      "<table><tr><td><div>x</table>",
      "<object><b></object>",
      "<dd><dl></dd>",
      "<p><button>go</p>",
      "<p><font color=red>unclosed font</p>\n",
      "<li><a href=x>unclosed link\n",
      "<p><b>bold</p></b>",
      "<td><i>cell</td>",
      "<table><tr><td><b>cell</td><td><i>cell</table>",
      "<span>text</span><br><img src=x>",
      "<svg><path d='M0 0'/><circle r=1/></svg>",
      "<script>document.write('<div><div>')</script>",
      "<!-- <div> --><!--><![CDATA[<div>]]>",
      "<textarea><div></textarea><title><div></title>",
      "<noscript><img src=x></noscript>",
      "<a title='<div>' href=\"<div>\">x</a>",
  };
  for (const char* unit : units) {
    // At 3000 repeats, a scan that wrongly kept one element open per unit would still be under the
    // default 4096. The second check, limited to the parser's own depth, catches that.
    std::string page = "<!DOCTYPE html><html><head><title>t</title></head><body>" + repeated(unit, 3000) + "</body></html>";
    EXPECT_EQ(markup_beyond_limits(page), std::nullopt) << unit;
    // Never deeper than the parser's own tree (which adds html and body, tbody and the like).
    EXPECT_EQ(markup_beyond_limits(page, {.max_depth = parsed_depth(page)}), std::nullopt) << unit;
  }
}

// Formatting elements closed by other tags are opened again by the parser at the next text: a
// few of them build deep trees or many elements out of little markup.
TEST(MarkupBeyondLimits, FormattingElementsThatTheParserReopensAreCounted) {
  // The "</div>" closes the 3000 b elements but leaves them on the parser's list of elements to
  // reopen. The second copy reopens them at its first "<b>" and adds 3000 more, about 6000 levels.
  // The ids differ because the parser keeps at most three identical entries on that list.
  std::string lingering = "<div>";
  for (int i = 0; i < 3000; ++i) lingering += "<b id=" + std::to_string(i) + ">";
  lingering += "</div>";
  EXPECT_EQ(markup_beyond_limits(lingering), std::nullopt);
  EXPECT_EQ(markup_beyond_limits(repeated(lingering, 2)), "elements nested more than 4096 deep");
  // Each "<p>x</p>" reopens all 1000 b elements around its x, so 1000 paragraphs give 1000 * 1001
  // elements, and the opening div with its own b elements brings the total to 1002001. The nesting
  // work has to be unlimited for the element count to be what trips; by default the work trips
  // first.
  std::string multiplied = "<div>";
  for (int i = 0; i < 1000; ++i) multiplied += "<b id=" + std::to_string(i) + ">";
  multiplied += "</div>" + repeated("<p>x</p>", 1000);
  EXPECT_EQ(markup_beyond_limits(multiplied, {.max_nesting_work = UINT64_MAX}), "more than 1000000 elements");
  EXPECT_EQ(markup_beyond_limits(multiplied), "elements nested too deeply for their number");
  std::string piled;
  for (int i = 0; i < 5000; ++i) piled += "<div><b id=" + std::to_string(i) + "><i id=" + std::to_string(i) + "></div>";
  // Repeat n reopens the 2(n - 1) elements of the repeats before it, so depth, count and work all
  // grow; the test does not fix which limit is reported.
  EXPECT_TRUE(markup_beyond_limits(piled + "x"));
}

TEST(MarkupBeyondLimits, DeepButLegalNestingIsWithinTheLimits) {
  // The limit is inclusive and counts the page's own elements, not the html and body that the
  // parser adds around them.
  EXPECT_EQ(markup_beyond_limits(repeated("<span>", 4096)), std::nullopt);
  EXPECT_TRUE(markup_beyond_limits(repeated("<span>", 4097)));
  // 6000 elements in all, but no more than 3000 open at a time: depth is what is open, not a
  // running total.
  EXPECT_EQ(markup_beyond_limits(repeated("<div>", 3000) + repeated("</div>", 3000) + repeated("<div>", 3000)), std::nullopt);
}

TEST(MarkupBeyondLimits, CountsElementsAndTheWorkOfNestingThem) {
  // Each unit counts as two elements, the i and the br, and its end tag adds none: 500 units make
  // exactly 1000, 501 make 1002.
  EXPECT_EQ(markup_beyond_limits(repeated("<i></i><br>", 500), {.max_elements = 1000}), std::nullopt);
  EXPECT_EQ(markup_beyond_limits(repeated("<i></i><br>", 501), {.max_elements = 1000}),
            "more than 1000 elements");
  // 100 levels opened at depths 0 to 99, then start tags at depth 100 and end tags at 101.
  const std::string deep_then_wide = repeated("<div>", 100) + repeated("<i></i>", 1000);
  // Opening the divs costs 0 + 1 + ... + 99 = 4950, and each "<i></i>" costs 100 + 101 = 201. The
  // exact sum is accepted and one less is not.
  EXPECT_EQ(markup_beyond_limits(deep_then_wide, {.max_nesting_work = 4950 + 201000}), std::nullopt);
  EXPECT_EQ(markup_beyond_limits(deep_then_wide, {.max_nesting_work = 4950 + 200999}),
            "elements nested too deeply for their number");
  // End tags that close nothing cost the parser a look through every open element all the same.
  EXPECT_EQ(markup_beyond_limits(repeated("<div>", 4000) + repeated("</ul>", 30000)),
            "elements nested too deeply for their number");
}

// The parser compares each attribute of a tag with those before it.
TEST(MarkupBeyondLimits, CountsThePairsAmongEachTagsAttributes) {
  const std::string five = "<i a b=1 c = '2' d=\"3 />\" e/></i f>";  // 10 pairs in the start tag
  // Five attributes make 5 * 4 / 2 = 10 pairs; the "/>" inside the quotes does not end the tag,
  // and the single attribute of the end tag makes none. Ten units reach 100 exactly, and the
  // eleventh passes it.
  EXPECT_EQ(markup_beyond_limits(repeated(five, 10), {.max_attribute_pairs = 100}), std::nullopt);
  EXPECT_EQ(markup_beyond_limits(repeated(five, 11), {.max_attribute_pairs = 100}), "tags with too many attributes");
  // One tag with 20000 distinct names makes 199990000 pairs, though it is a single element at no
  // depth.
  std::string crowded = "<meta";
  for (int i = 0; i < 20000; ++i) crowded += " a" + std::to_string(i);
  EXPECT_EQ(markup_beyond_limits(crowded + ">"), "tags with too many attributes");
}

// Taking the 5000 divs for elements would pass the depth limit, but an unclosed quote, plaintext,
// script or comment swallows them to the end of the page. The 100000 end tags find nothing open to
// look through.
TEST(MarkupBeyondLimits, TextThatIsNotMarkupCountsForNothing) {
  const std::string cases[] = {
      "", "<", "a < b > c", "<3 <<<>>> </ >", "<div", "<div title='never closed>" + repeated("<div>", 5000),
      "<plaintext>" + repeated("<div>", 5000), "<script>" + repeated("<div>", 5000), "<!--" + repeated("<div>", 5000),
      repeated("</div>", 100000),
  };
  for (const std::string& html : cases) EXPECT_EQ(markup_beyond_limits(html), std::nullopt) << html.substr(0, 40);
}

}  // namespace
}  // namespace sorvane::pagereader
