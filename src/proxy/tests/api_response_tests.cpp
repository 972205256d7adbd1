#include "proxy/api_response.h"

#include <gtest/gtest.h>

namespace sorvane::proxy {
namespace {

TEST(ApiResponse, SerialisesCompactWithKeysInOrderAndNonAsciiAsIs) {
  ApiResponse response{429, "application/json", "日本\"語\"\n\x01"};
  EXPECT_EQ(response.to_json(), "{\"status\":429,\"contentType\":\"application/json\",\"body\":\"日本\\\"語\\\"\\n\\u0001\"}");
}

TEST(ApiResponse, PlainTextAnswersCarryTheUtf8TextType) {
  ApiResponse answer = plain_text(404, "unknown API route");
  EXPECT_EQ(answer.to_json(), R"({"status":404,"contentType":"text/plain; charset=utf-8","body":"unknown API route"})");
}

}  // namespace
}  // namespace sorvane::proxy
