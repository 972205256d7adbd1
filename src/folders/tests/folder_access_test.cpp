#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "folder_access.h"

namespace sorvane::folders {
namespace {

namespace fs = std::filesystem;

// Neither the program's own mode nor a common default, so a file that gets it got it from here.
constexpr mode_t kUsersFileMode = 0640;

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A writer of another process that fills the temporary file by its name, as the web view does.
void fill(FolderAccess& access, const std::string& write_id, const std::string& bytes) {
  const auto temporary = access.temporary_path(write_id);
  ASSERT_TRUE(temporary.has_value());
  std::ofstream(*temporary, std::ios::binary | std::ios::trunc) << bytes;
}

// The whole content through a write; the first failure's text.
std::string write_file(FolderAccess& access, const std::string& id, std::string_view name, const std::string& bytes) {
  const auto started = access.begin_write(id, name);
  if (!started.error.empty()) return started.error;
  fill(access, started.write_id, bytes);
  return access.commit(started.write_id, bytes.size());
}

// Per test: a configuration directory not made yet, a chosen folder "Backups" and a folder beside it.
class FolderAccessTest : public ::testing::Test {
 protected:
  FolderAccessTest()
      : root_(fs::path(::testing::TempDir()) /
              ("folders-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
        config_(root_ / "config" / "app"),
        backups_(root_ / "Backups"),
        elsewhere_(root_ / "elsewhere") {
    fs::remove_all(root_);
    fs::create_directories(backups_);
    fs::create_directories(elsewhere_);
  }
  ~FolderAccessTest() override { fs::remove_all(root_); }

  const fs::path root_, config_, backups_, elsewhere_;
};

TEST_F(FolderAccessTest, GrantGivesOneIdPerFolder) {
  FolderAccess access(config_, kUsersFileMode);
  const std::string id = access.grant(backups_);
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(access.grant(backups_), id);
  EXPECT_EQ(access.grant(root_ / "elsewhere" / ".." / "Backups" / "."), id);
  fs::create_directory_symlink(backups_, root_ / "link-to-backups");
  EXPECT_EQ(access.grant(root_ / "link-to-backups"), id);

  const std::string other = access.grant(elsewhere_);
  EXPECT_NE(other, id);
  EXPECT_EQ(access.folder_name(id), "Backups");
  EXPECT_EQ(access.folder_name(other), "elsewhere");
  EXPECT_EQ(access.folder_name("0123"), std::nullopt);

  EXPECT_THROW(access.grant(root_ / "missing"), std::runtime_error);
  write(root_ / "plain-file", "x");
  EXPECT_THROW(access.grant(root_ / "plain-file"), std::runtime_error);
}

TEST_F(FolderAccessTest, ChosenFoldersSurviveARestart) {
  std::string id;
  {
    FolderAccess first_run(config_, kUsersFileMode);
    id = first_run.grant(backups_);
  }
  FolderAccess second_run(config_, kUsersFileMode);
  EXPECT_EQ(second_run.query_permission(id), "granted");
  EXPECT_EQ(second_run.folder_name(id), "Backups");
  EXPECT_EQ(second_run.grant(backups_), id);
  EXPECT_EQ(write_file(second_run, id, "b.zip", "zip"), "");
  EXPECT_EQ(read(backups_ / "b.zip"), "zip");
  // Only the list itself was written to the configuration directory.
  EXPECT_EQ(names_in(config_), std::vector<std::string>{"backup-folders.json"});
}

TEST_F(FolderAccessTest, AnotherRunningProgramsChoiceIsSeen) {
  FolderAccess one(config_, kUsersFileMode);
  FolderAccess two(config_, kUsersFileMode);
  const std::string from_one = one.grant(backups_);
  const std::string from_two = two.grant(elsewhere_);
  EXPECT_EQ(two.query_permission(from_one), "granted");
  EXPECT_EQ(one.query_permission(from_two), "granted");
  EXPECT_EQ(FolderAccess(config_, kUsersFileMode).folder_name(from_one), "Backups");  // two's save kept one's folder
}

TEST_F(FolderAccessTest, AnUnreadableListCountsAsEmpty) {
  fs::create_directories(config_);
  write(config_ / "backup-folders.json", "{not json");
  FolderAccess access(config_, kUsersFileMode);
  EXPECT_EQ(access.query_permission("anything"), "denied");
  const std::string id = access.grant(backups_);
  EXPECT_EQ(FolderAccess(config_, kUsersFileMode).query_permission(id), "granted");
}

TEST_F(FolderAccessTest, PermissionIsDeniedUnlessTheFolderIsStillThere) {
  FolderAccess access(config_, kUsersFileMode);
  const std::string id = access.grant(backups_);
  EXPECT_EQ(access.query_permission(id), "granted");
  EXPECT_EQ(access.query_permission("ffffffffffffffffffffffffffffffff"), "denied");
  EXPECT_EQ(access.query_permission(""), "denied");

  fs::remove_all(backups_);
  EXPECT_EQ(access.query_permission(id), "denied");
  EXPECT_EQ(access.folder_name(id), "Backups");  // a handle keeps its name
  write(backups_, "now a file");
  EXPECT_EQ(access.query_permission(id), "denied");
  fs::remove(backups_);
  fs::create_directory_symlink(elsewhere_, backups_);
  EXPECT_EQ(access.query_permission(id), "denied");
  fs::remove(backups_);
  fs::create_directory(backups_);
  EXPECT_EQ(access.query_permission(id), "granted");
}

TEST_F(FolderAccessTest, WriteCreatesAndThenReplacesTheWholeFile) {
  FolderAccess access(config_, kUsersFileMode);
  const std::string id = access.grant(backups_);
  EXPECT_EQ(write_file(access, id, "auto-backup.zip", std::string(10000, 'a')), "");
  EXPECT_EQ(write_file(access, id, "auto-backup.zip", "short"), "");
  EXPECT_EQ(read(backups_ / "auto-backup.zip"), "short");
  EXPECT_EQ(write_file(access, id, "日本語 ファイル.zip", ""), "");
  EXPECT_EQ(read(backups_ / "日本語 ファイル.zip"), "");
  EXPECT_EQ(names_in(backups_), (std::vector<std::string>{"auto-backup.zip", "日本語 ファイル.zip"}));
}

// The program runs under umask 077 for its own files; what it writes into the user's folder is the
// user's: a new file gets the mode it was given, a replaced one keeps its own. Its own list of
// folders stays the user's alone.
TEST_F(FolderAccessTest, FilesInTheChosenFolderGetTheUsersModeAndItsOwnListStaysPrivate) {
  const mode_t before = umask(022);
  FolderAccess access(config_, kUsersFileMode);
  const std::string id = access.grant(backups_);
  umask(077);
  const auto started = access.begin_write(id, "new.zip");
  fill(access, started.write_id, "zip");  // the web view's process writes under the program's umask
  EXPECT_EQ(access.commit(started.write_id, 3), "");
  write(backups_ / "kept.zip", "old");
  fs::permissions(backups_ / "kept.zip", fs::perms(0604));
  EXPECT_EQ(write_file(access, id, "kept.zip", "new"), "");
  umask(before);
  EXPECT_EQ(mode_of(backups_ / "new.zip"), kUsersFileMode);
  EXPECT_EQ(mode_of(backups_ / "kept.zip"), 0604u);
  EXPECT_EQ(mode_of(config_), 0700u);
  EXPECT_EQ(mode_of(config_ / kFolderListFile), 0600u);
}

TEST_F(FolderAccessTest, RefusesNamesThatAreNotAPlainFileInTheFolder) {
  FolderAccess access(config_, kUsersFileMode);
  const std::string id = access.grant(backups_);
  const std::pair<std::string, std::string> cases[] = {
      {"", "使用できないファイル名です: "},
      {".", "使用できないファイル名です: ."},
      {"..", "使用できないファイル名です: .."},
      {"../escape.zip", "使用できないファイル名です: ../escape.zip"},
      {"..zip", "使用できないファイル名です: ..zip"},
      {"sub/file.zip", "使用できないファイル名です: sub/file.zip"},
      {"/tmp/abs.zip", "使用できないファイル名です: /tmp/abs.zip"},
      {"back\\slash.zip", "使用できないファイル名です: back\\slash.zip"},
      {std::string("nul\0.zip", 8), "使用できないファイル名です: nul\\0.zip"},
  };
  for (const auto& [name, message] : cases) EXPECT_EQ(write_file(access, id, name, "x"), message) << name;
  EXPECT_EQ(names_in(backups_), std::vector<std::string>{});
  EXPECT_EQ(names_in(root_), (std::vector<std::string>{"Backups", "config", "elsewhere"}));
}

TEST_F(FolderAccessTest, NeverWritesThroughASymbolicLink) {
  FolderAccess access(config_, kUsersFileMode);
  const std::string id = access.grant(backups_);
  write(elsewhere_ / "precious.txt", "keep me");
  fs::create_symlink(elsewhere_ / "precious.txt", backups_ / "auto.zip");
  fs::create_symlink(elsewhere_ / "not-yet.txt", backups_ / "dangling.zip");

  EXPECT_EQ(write_file(access, id, "auto.zip", "zip"), "シンボリックリンクには書き込みません: auto.zip");
  EXPECT_EQ(write_file(access, id, "dangling.zip", "zip"), "シンボリックリンクには書き込みません: dangling.zip");
  EXPECT_EQ(read(elsewhere_ / "precious.txt"), "keep me");
  EXPECT_FALSE(fs::exists(elsewhere_ / "not-yet.txt"));
  EXPECT_TRUE(fs::is_symlink(backups_ / "auto.zip"));

  fs::create_directory(backups_ / "folder.zip");
  EXPECT_EQ(write_file(access, id, "folder.zip", "zip"), "ファイルではないものがあるため書き込めません: folder.zip");

  // The chosen folder itself swapped for a link to another place.
  fs::remove_all(backups_);
  fs::create_directory_symlink(elsewhere_, backups_);
  EXPECT_EQ(write_file(access, id, "auto.zip", "zip"), "フォルダーが見つかりません: " + backups_.string());
  EXPECT_EQ(names_in(elsewhere_), std::vector<std::string>{"precious.txt"});
}

TEST_F(FolderAccessTest, UnknownOrVanishedFoldersAreNotWritten) {
  FolderAccess access(config_, kUsersFileMode);
  EXPECT_EQ(write_file(access, "ffffffffffffffffffffffffffffffff", "a.zip", "x"),
            "このフォルダーへの書き込みは許可されていません");
  const std::string id = access.grant(backups_);
  fs::remove_all(backups_);
  EXPECT_EQ(write_file(access, id, "a.zip", "x"), "フォルダーが見つかりません: " + backups_.string());
  EXPECT_FALSE(fs::exists(backups_));
}

// What the writer left under the temporary name decides; the old content stays unless it is a
// plain file of the expected size.
TEST_F(FolderAccessTest, OnlyAWholeFileInTheTemporaryNameIsPutInPlace) {
  FolderAccess access(config_, kUsersFileMode);
  const std::string id = access.grant(backups_);
  ASSERT_EQ(write_file(access, id, "auto.zip", "old backup"), "");
  write(elsewhere_ / "precious.txt", "keep me");
  struct Case {
    const char* what;
    void (*after_writer)(const fs::path& temporary, const fs::path& elsewhere);
    std::string failure_starts;
  };
  const Case cases[] = {
      {"the writer stopped short", [](const fs::path& temporary, const fs::path&) { fs::resize_file(temporary, 4); },
       "ファイルが途中までしか書き込まれませんでした"},
      {"a link to a file elsewhere put in its place",
       [](const fs::path& temporary, const fs::path& elsewhere) {
         fs::remove(temporary);
         fs::create_symlink(elsewhere / "precious.txt", temporary);
       },
       "一時ファイルがなくなったか別のものに置き換えられたため"},
      {"a folder put in its place",
       [](const fs::path& temporary, const fs::path&) {
         fs::remove(temporary);
         fs::create_directory(temporary);
       },
       "一時ファイルがなくなったか別のものに置き換えられたため"},
      {"the temporary file removed", [](const fs::path& temporary, const fs::path&) { fs::remove(temporary); },
       "一時ファイルがなくなったか別のものに置き換えられたため"},
  };
  const std::string content = "new backup";
  for (const auto& [what, after_writer, failure_starts] : cases) {
    const auto started = access.begin_write(id, "auto.zip");
    fill(access, started.write_id, content);
    const fs::path temporary = *access.temporary_path(started.write_id);
    after_writer(temporary, elsewhere_);
    const std::string failure = access.commit(started.write_id, content.size());
    EXPECT_TRUE(failure.starts_with(failure_starts)) << what << ": " << failure;
    EXPECT_EQ(read(backups_ / "auto.zip"), "old backup") << what;
    EXPECT_EQ(access.temporary_path(started.write_id), std::nullopt) << what;
    // Nothing is left under the temporary name but a planted folder, which the host never removes.
    if (fs::is_directory(temporary)) fs::remove(temporary);
    EXPECT_EQ(names_in(backups_), std::vector<std::string>{"auto.zip"}) << what;
  }
  EXPECT_EQ(read(elsewhere_ / "precious.txt"), "keep me");
  EXPECT_EQ(names_in(elsewhere_), std::vector<std::string>{"precious.txt"});
}

TEST_F(FolderAccessTest, AnUnfinishedWriteLeavesTheOldContentAndNoTemporaryFile) {
  FolderAccess access(config_, kUsersFileMode);
  const std::string id = access.grant(backups_);
  ASSERT_EQ(write_file(access, id, "auto.zip", "old backup"), "");

  const auto aborted = access.begin_write(id, "auto.zip");
  fill(access, aborted.write_id, "half of a new");
  EXPECT_EQ(names_in(backups_).size(), 2u);  // the temporary file beside the old one
  access.abort(aborted.write_id);
  EXPECT_EQ(access.commit(aborted.write_id, 13), "この書き込みは既に終わっています");
  EXPECT_EQ(access.temporary_path(aborted.write_id), std::nullopt);

  // A page that went away mid-write leaves its write open; the next write of the file ends it.
  const auto abandoned = access.begin_write(id, "auto.zip");
  fill(access, abandoned.write_id, "never finished");
  ASSERT_EQ(write_file(access, id, "auto.zip", "new backup"), "");
  EXPECT_EQ(access.temporary_path(abandoned.write_id), std::nullopt);
  EXPECT_EQ(access.commit(abandoned.write_id, 14), "この書き込みは既に終わっています");

  {
    FolderAccess dropped_with_the_host(config_, kUsersFileMode);
    const auto open = dropped_with_the_host.begin_write(id, "auto.zip");
    fill(dropped_with_the_host, open.write_id, "unfinished");
  }
  EXPECT_EQ(read(backups_ / "auto.zip"), "new backup");
  EXPECT_EQ(names_in(backups_), std::vector<std::string>{"auto.zip"});
  // A write id the host never gave out (or a guess) reaches no file.
  EXPECT_EQ(access.temporary_path("ffffffffffffffffffffffffffffffff"), std::nullopt);
  EXPECT_EQ(access.commit("ffffffffffffffffffffffffffffffff", 0), "この書き込みは既に終わっています");
}

TEST_F(FolderAccessTest, TemporaryFilesLeftByADeadWriterGoWithTheNextWriteOfTheFile) {
  FolderAccess access(config_, kUsersFileMode);
  const std::string id = access.grant(backups_);
  const auto two_hours_ago = fs::file_time_type::clock::now() - std::chrono::hours(2);
  const auto age = [&](const std::string& name) {
    write(backups_ / name, "left behind");
    fs::last_write_time(backups_ / name, two_hours_ago);
  };
  age(".auto.zip.1275362039.tmp");                          // an earlier version's name
  age(".auto.zip.810b5a2ea509ee23aa4a8bda5c269031.tmp");    // this version's
  write(backups_ / ".auto.zip.00ff00ff00ff00ff.tmp", "a write going on in another running program");
  age(".other.zip.1275362039.tmp");                         // another file's
  age(".auto.zip.notes.tmp");                               // not a name the host gives
  age(".auto.zip..tmp");
  fs::create_symlink(elsewhere_ / "precious.txt", backups_ / ".auto.zip.1234.tmp");

  ASSERT_EQ(write_file(access, id, "auto.zip", "zip"), "");
  EXPECT_EQ(names_in(backups_), (std::vector<std::string>{".auto.zip..tmp", ".auto.zip.00ff00ff00ff00ff.tmp", ".auto.zip.1234.tmp",
                                                           ".auto.zip.notes.tmp", ".other.zip.1275362039.tmp", "auto.zip"}));
}

}  // namespace
}  // namespace sorvane::folders
