#include <gtest/gtest.h>

#include "database_url.h"
#include "sqlite_connection.h"

namespace sorvane::sql {
namespace {

TEST(DatabaseUrl, NamesAFileInsideTheConfigurationDirectory) {
  EXPECT_EQ(database_file("/home/u/.config/app", "sqlite:sorvane.db"), "/home/u/.config/app/sorvane.db");
  EXPECT_EQ(database_file("/cfg", "sqlite:data/extra.db"), "/cfg/data/extra.db");
}

TEST(DatabaseUrl, RefusesNamesThatLeaveIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"sorvane.db", "database URL must begin with \"sqlite:\": sorvane.db"},
      {"postgres:sorvane.db", "database URL must begin with \"sqlite:\": postgres:sorvane.db"},
      {"sqlite:", "database URL names no file: sqlite:"},
      {"sqlite:data/", "database URL names no file: sqlite:data/"},
      {"sqlite:/etc/passwd", "database file must lie in the configuration directory: sqlite:/etc/passwd"},
      {"sqlite:../other.db", "database file must lie in the configuration directory: sqlite:../other.db"},
      {"sqlite:a/../../b.db", "database file must lie in the configuration directory: sqlite:a/../../b.db"},
  };
  for (const auto& [url, message] : cases) {
    try {
      database_file("/cfg", url);
      ADD_FAILURE() << url << " was accepted";
    } catch (const SqlError& error) {
      EXPECT_STREQ(error.what(), message);
    }
  }
}

}  // namespace
}  // namespace sorvane::sql
