#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "own_folder.h"

namespace sorvane::folders {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// The common umask, under which a folder made the ordinary way is readable by everyone.
class OwnFolderTest : public ::testing::Test {
 protected:
  OwnFolderTest()
      : root_(fs::path(::testing::TempDir()) /
              ("own-folder-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
        umask_(umask(022)) {
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~OwnFolderTest() override {
    umask(umask_);
    fs::remove_all(root_);
  }

  const fs::path root_;
  const mode_t umask_;
};

TEST_F(OwnFolderTest, MakesTheFolderAndItsMissingParentsForTheUserAlone) {
  make_own_folder(root_ / "config" / "jp.example" / "profile");
  for (const auto& made : {root_ / "config", root_ / "config" / "jp.example", root_ / "config" / "jp.example" / "profile"}) {
    EXPECT_EQ(mode_of(made), 0700u) << made;
  }
  EXPECT_EQ(mode_of(root_), 0755u);  // a parent that was there is left alone
}

TEST_F(OwnFolderTest, NarrowsAFolderAnEarlierVersionMadeOpenToAll) {
  const fs::path folder = root_ / "old";
  fs::create_directory(folder);
  ASSERT_EQ(mode_of(folder), 0755u);
  make_own_folder(folder);
  EXPECT_EQ(mode_of(folder), 0700u);
}

TEST_F(OwnFolderTest, AFileInTheWayIsAnError) {
  std::ofstream(root_ / "blocker") << "x";
  for (const auto& folder : {root_ / "blocker", root_ / "blocker" / "inside"}) {
    EXPECT_THROW(make_own_folder(folder), std::runtime_error) << folder;
  }
}

}  // namespace
}  // namespace sorvane::folders
