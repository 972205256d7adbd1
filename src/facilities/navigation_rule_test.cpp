#include "navigation_rule.h"

#include <gtest/gtest.h>

namespace sorvane::facilities {
namespace {

constexpr const char* kOrigin = "sorvane://localhost";

TEST(NavigationRule, OnlyThePrivateOriginAndEmptyDocumentsAreShown) {
  const std::pair<const char*, Navigation> cases[] = {
      {"sorvane://localhost/index.html", Navigation::stay},
      {"sorvane://localhost/", Navigation::stay},
      {"blob:sorvane://localhost/6f1c2d7e-0b7a-4f7e-9a61-3c1f0a9d2b11", Navigation::stay},
      {"about:blank", Navigation::stay},
      {"about:srcdoc", Navigation::stay},
      {"sorvane://localhost", Navigation::refuse},
      {"sorvane://localhost.evil.example/", Navigation::refuse},
      {"sorvane://localhost@evil.example/", Navigation::refuse},
      {"sorvane://other/index.html", Navigation::refuse},
      {"blob:https://evil.example/6f1c2d7e", Navigation::refuse},
      {"blob:sorvane://localhost.evil/x", Navigation::refuse},
      {"about:blank#x", Navigation::refuse},
      {"file:///etc/passwd", Navigation::refuse},
      {"data:text/html,<script>1</script>", Navigation::refuse},
      {"javascript:alert(1)", Navigation::refuse},
      {"ftp://files.example/", Navigation::refuse},
  };
  for (const auto& [uri, expected] : cases) {
    EXPECT_EQ(judge_navigation(uri, kOrigin, true), expected) << uri;
    EXPECT_EQ(judge_navigation(uri, kOrigin, false), expected) << uri;
  }
}

TEST(NavigationRule, WebAddressesGoOutsideOnlyWhenALinkWasFollowed) {
  for (const char* uri : {"https://cir.nii.ac.jp/crid/1", "http://example.org/", "http://127.0.0.1:8080/"}) {
    EXPECT_EQ(judge_navigation(uri, kOrigin, true), Navigation::open_outside) << uri;
    EXPECT_EQ(judge_navigation(uri, kOrigin, false), Navigation::refuse) << uri;
  }
}

}  // namespace
}  // namespace sorvane::facilities
