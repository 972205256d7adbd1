#include "shell_open_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvane::facilities {
namespace {

TEST(ShellOpenRule, AcceptsWebMailAndTelephoneAddressesOnly) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://cir.nii.ac.jp/all?q=%E6%96%87%E5%AD%A6", true},
      {"http://scholar.example/scholar?q=x", true},
      {"mailto:someone@example.jp", true},
      {"tel:0312345678", true},
      {"mailto:", false},
      {"mailto:?subject=x", false},
      {"tel:+81", false},
      {"https://", false},
      {"https://x", false},  // nothing after the first word character
      {"https:///etc/passwd", false},
      {"ftp://example.com/file", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"HTTPS://example.com", false},
      {" https://example.com", false},
      {"https://example.com\nfile:///x", false},
      {"", false},
  };
  for (const auto& [path, allowed] : cases) EXPECT_EQ(may_shell_open(path), allowed) << path;
}

}  // namespace
}  // namespace sorvane::facilities
