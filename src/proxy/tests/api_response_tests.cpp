#include "proxy/api_response.h"

#include <gtest/gtest.h>

namespace sorvane::proxy {
namespace {

TEST(ApiResponse, SerialisesCompactWithKeysInOrderAndNonAsciiAsIs) {
  ApiResponse response{429, "application/json", "日本\"語\"\n\x01"};
  EXPECT_EQ(response.to_json(), "{\"status\":429,\"contentType\":\"application/json\",\"body\":\"日本\\\"語\\\"\\n\\u0001\"}");
}

}  // namespace
}  // namespace sorvane::proxy
