#include "copy_source_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvane::facilities {
namespace {

TEST(CopySourceRule, AcceptsOnlyObjectAddressesOfThePrivateOrigin) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"blob:sorvane://localhost/81edf9de-45a7-49bd-82e0-026ae73a0990", true},
      {"blob:sorvane://localhost/", false},
      {"blob:sorvane://localhost.example/81edf9de-45a7-49bd-82e0-026ae73a0990", false},
      {"blob:sorvane://localhost:8080/81edf9de", false},
      {"blob:https://example.com/81edf9de-45a7-49bd-82e0-026ae73a0990", false},
      {"blob:null/81edf9de-45a7-49bd-82e0-026ae73a0990", false},
      {"sorvane://localhost/index.html", false},
      {"file:///home/user/.ssh/id_ed25519", false},
      {"https://example.com/backup.zip", false},
      {"blob:sorvane://localhost/81edf9de/../../etc/passwd", false},
      {"blob:sorvane://localhost/81edf9de?x=1", false},
      {"blob:sorvane://localhost/81EDF9DE", false},
      {" blob:sorvane://localhost/81edf9de", false},
      {"", false},
  };
  for (const auto& [address, allowed] : cases) EXPECT_EQ(may_copy_from(address, "sorvane://localhost"), allowed) << address;
}

}  // namespace
}  // namespace sorvane::facilities
