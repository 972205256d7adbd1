#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "decode.h"
#include "testing/shared_testdata.h"

namespace sorvane::encoding {
namespace {

nlohmann::json load_encodings() {
  std::ifstream in(sorvane::testing::shared_testdata("whatwg-encoding") / "encodings.json");
  return nlohmann::json::parse(in);
}

TEST(ResolveLabel, EveryStandardLabelNamesItsEncoding) {
  SORVANE_SKIP_WITHOUT_SHARED_TESTDATA("whatwg-encoding");
  std::size_t labels = 0;
  for (const auto& group : load_encodings()) {
    for (const auto& encoding : group["encodings"]) {
      const std::string name = encoding["name"];
      for (const auto& label : encoding["labels"]) {
        const std::string text = label;
        ++labels;
        EXPECT_EQ(resolve_label(text), name) << text;
        std::string shouted = text;
        for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(resolve_label(" \t" + shouted + "\n\f\r"), name) << shouted;
      }
    }
  }
  EXPECT_GT(labels, 200u) << "the label data did not load";
}

TEST(ResolveLabel, UnknownLabelsResolveToNothing) {
  for (const char* label : {"", " ", "utf-7", "x-sjis-2", "shift_jis\v", "\xC2\xA0utf-8", "utf 8", "sjis;"}) {
    EXPECT_EQ(resolve_label(label), std::nullopt) << label;
  }
}

}  // namespace
}  // namespace sorvane::encoding
