#include "font_fallbacks.h"

#include <gtest/gtest.h>

namespace sorvane::assets {
namespace {

TEST(UnusedWoffFallbacks, LeavesOutOnlyWoffThatFollowsAWoff2CopyEverywhere) {
  const std::vector<StyleSheet> sheets{
      {"/assets/index.css",
       "@font-face{font-family:A;src:url(/assets/a-1.woff2)format(\"woff2\"),url(/assets/a-1.woff)format(\"woff\");"
       "unicode-range:U+0-FF}"
       "@font-face{font-family:B;src:url('only-b.woff') format('woff')}"
       "@font-face{font-family:C;src:url(\"../fonts/c.woff2?v=2\") format(\"woff2\"), url(\"../fonts/c.woff?v=2\")}"
       "@font-face{font-family:D;src:url(/assets/d.woff2),url(/assets/d.woff)}"
       "@font-face{font-family:E;src:url(data:font/woff2;base64,d09GMgAB)format(\"woff2\"),url(/assets/e.woff)format(\"woff\")}"},
      {"/assets/more.css", "@font-face{font-family:D2;src:url(/assets/d.woff)format(\"woff\")}"},
  };
  EXPECT_EQ(unused_woff_fallbacks(sheets), (std::set<std::string>{"/assets/a-1.woff", "/assets/e.woff", "/fonts/c.woff"}));
}

TEST(UnusedWoffFallbacks, NothingWithoutStyleSheetsOrFontFaces) {
  EXPECT_TRUE(unused_woff_fallbacks({}).empty());
  EXPECT_TRUE(unused_woff_fallbacks({{"/a.css", "body{background:url(/x.woff)}"}}).empty());
}

}  // namespace
}  // namespace sorvane::assets
