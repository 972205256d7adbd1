#include "fs_facility.h"

#include <gtest/gtest.h>

#include <fstream>

namespace sorvane::facilities {
namespace {

namespace fs = std::filesystem;

class FsFacilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("sorvane-fs-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    app_ = root_ / "config";
    fs::create_directories(app_);
    fs::create_directories(root_ / "outside");
    std::ofstream(app_ / "notes.txt") << "one\r\ntwo\n";
    std::ofstream(root_ / "outside" / "secret.txt") << "secret";
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_, app_;
};

TEST_F(FsFacilityTest, ReadsInsideTheApplicationFolder) {
  FsFacility facility({app_});
  EXPECT_EQ(facility.run("exists", {{"path", (app_ / "notes.txt").string()}}), true);
  EXPECT_EQ(facility.run("read_text_file", {{"path", (app_ / "notes.txt").string()}}), "one\r\ntwo\n");
  EXPECT_EQ(facility.run("read_file", {{"path", (app_ / "notes.txt").string()}}).size(), 9u);
  facility.run("mkdir", {{"path", (app_ / "a" / "b").string()}, {"recursive", true}});
  EXPECT_TRUE(fs::is_directory(app_ / "a" / "b"));
  const auto rid = facility.run("read_text_file_lines", {{"path", (app_ / "notes.txt").string()}});
  EXPECT_EQ(facility.run("read_text_file_lines_next", {{"rid", rid}}), nlohmann::json::array({"one", false}));
  EXPECT_EQ(facility.run("read_text_file_lines_next", {{"rid", rid}}), nlohmann::json::array({"two", false}));
  EXPECT_EQ(facility.run("read_text_file_lines_next", {{"rid", rid}}), nlohmann::json::array({nullptr, true}));
}

TEST_F(FsFacilityTest, RefusesEverythingOutsideIt) {
  fs::create_symlink(root_ / "outside", app_ / "link");
  FsFacility facility({app_});
  for (const fs::path& path : {root_ / "outside" / "secret.txt", app_ / ".." / "outside" / "secret.txt",
                               app_ / "link" / "secret.txt", fs::path("notes.txt"), fs::path("/etc/passwd")}) {
    EXPECT_THROW(facility.run("read_text_file", {{"path", path.string()}}), std::runtime_error) << path;
  }
  EXPECT_THROW(facility.run("mkdir", {{"path", (root_ / "outside" / "new").string()}}), std::runtime_error);
  EXPECT_FALSE(fs::exists(root_ / "outside" / "new"));
  EXPECT_THROW(facility.run("read_text_file", {{"path", 3}}), std::runtime_error);
  EXPECT_THROW(facility.run("write_file", {{"path", (app_ / "x").string()}}), std::runtime_error);
}

}  // namespace
}  // namespace sorvane::facilities
