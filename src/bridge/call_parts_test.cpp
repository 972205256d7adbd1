#include "call_parts.h"

#include <gtest/gtest.h>

namespace sorvane::bridge {
namespace {

const std::string page = "sorvane://localhost/index.html";

TEST(CallParts, JoinsTheParts) {
  CallParts parts;
  EXPECT_TRUE(parts.keep(page, "[{\"command\":\"x\",\"args\":{\"v\":\"近代"));
  EXPECT_TRUE(parts.keep(page, "+日本"));
  EXPECT_EQ(parts.complete(page, "]\"}}"), std::optional<std::string>("{\"command\":\"x\",\"args\":{\"v\":\"近代日本\"}}"));
  // Ended: a further end has nothing to join.
  EXPECT_EQ(parts.complete(page, "]\"}}"), std::nullopt);
}

TEST(CallParts, CallsInOnePieceAreLeftAsTheyCame) {
  CallParts parts;
  EXPECT_TRUE(parts.keep(page, "[{\"a\":\""));
  // Neither taken into the call in parts nor ending it.
  EXPECT_EQ(parts.complete(page, "{\"command\":\"y\"}"), std::optional<std::string>("{\"command\":\"y\"}"));
  EXPECT_EQ(parts.complete(page, ""), std::optional<std::string>(""));
  EXPECT_EQ(parts.complete(page, "]\"}"), std::optional<std::string>("{\"a\":\"\"}"));
}

TEST(CallParts, PartsOutOfTurnAreRefused) {
  CallParts parts;
  EXPECT_FALSE(parts.keep(page, "+carried on without an opening"));
  EXPECT_FALSE(parts.keep(page, "{\"no\":\"mark\"}"));
  EXPECT_FALSE(parts.keep(page, ""));
  EXPECT_EQ(parts.complete(page, "]end"), std::nullopt);
}

TEST(CallParts, AnOpeningAnewReplacesWhatWasKeptAndPagesAreKeptApart) {
  CallParts parts;
  const std::string other = "sorvane://localhost/other.html";
  parts.keep(page, "[stale ");
  parts.keep(page, "+and left");
  parts.keep(other, "[other ");
  parts.keep(page, "[fresh ");
  EXPECT_EQ(parts.complete(page, "]call"), std::optional<std::string>("fresh call"));
  EXPECT_EQ(parts.complete(other, "]call"), std::optional<std::string>("other call"));
}

}  // namespace
}  // namespace sorvane::bridge
