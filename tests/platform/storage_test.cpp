/*
 * Drives file storage, the preference store and the asset reader against real files, then checks
 * the result by reading back or by looking at the folder with std::filesystem. ChangeLog keeps its
 * state in static members that outlive a test, so the test using it clears them first and unhooks
 * the callback before the end. FailWritesForTest is a switch that stays on until turned off, and
 * later steps depend on its being off again. The data folder test changes an environment variable
 * of the whole process and puts it back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/resources/resources.h"
#include "platform/storage/storage.h"
#include "support/temp_dir.h"

namespace fc {
namespace {

TEST(Storage, AtomicWriteReplacesWholeFileAndLeavesNoTemporaries) {
  test::TempDir dir;
  // The test makes no "data" folder itself, so Storage must have created it by the time the first
  // write lands.
  Storage s(dir.path() / "data");
  ASSERT_TRUE(s.WriteAtomic("save", "first"));
  ASSERT_TRUE(s.WriteAtomic("save", "second, longer"));
  EXPECT_EQ(s.Read("save").value(), "second, longer");
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path() / "data")) {
    (void)e;
    ++files;
  }
  // Two writes to one name leave one entry; a temporary still standing beside "save" would make
  // the count 2.
  EXPECT_EQ(files, 1);
}

TEST(Storage, AWriteSweepsTemporariesLeftByDeadProcesses) {
  test::TempDir dir;
  Storage s(dir.path());
  // pid 1 is alive; a pid above the kernel's limit never is.
  std::ofstream(dir.path() / "save.tmp-4194305-7") << "half a save";
  std::ofstream(dir.path() / "save.tmp-1-7") << "another writer's";
  std::ofstream(dir.path() / "other.tmp-4194305-7") << "not ours";
  // This one write settles all three leftovers. A file goes when it has the written name and a
  // dead pid; pid 1's file stays because a living writer may still rename it, and "other" stays
  // though its pid is dead, since it belongs to another name.
  ASSERT_TRUE(s.WriteAtomic("save", "whole"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "save.tmp-4194305-7"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "save.tmp-1-7"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "other.tmp-4194305-7"));
  EXPECT_EQ(s.Read("save").value(), "whole");
}

TEST(Storage, RefusesNamesThatAreNotPlainFileNames) {
  test::TempDir dir;
  Storage s(dir.path());
  // Both the write and the read must refuse these names, not just the check itself. The last one
  // is a\b, an ordinary file name on POSIX but a path on Windows.
  for (const char* bad : {"", ".", "..", "../save", "a/b", "/etc/passwd", "a\\b"}) {
    EXPECT_FALSE(Storage::IsPlainFileName(bad)) << bad;
    EXPECT_FALSE(s.WriteAtomic(bad, "x")) << bad;
    EXPECT_FALSE(s.Read(bad).has_value()) << bad;
  }
  EXPECT_TRUE(Storage::IsPlainFileName("save"));
}

TEST(Storage, ReadHonoursTheSizeCapAndMissingFiles) {
  test::TempDir dir;
  Storage s(dir.path());
  EXPECT_FALSE(s.Read("none").has_value());
  ASSERT_TRUE(s.WriteAtomic("big", std::string(100, 'x')));
  // The cap is inclusive, and a file above it gives nothing rather than its first 99 bytes.
  EXPECT_FALSE(s.Read("big", 99).has_value());
  EXPECT_TRUE(s.Read("big", 100).has_value());
  EXPECT_TRUE(s.Remove("big"));
  EXPECT_FALSE(s.Remove("big"));
}

// What stands at a name decides what a read gives, and a read never waits on it.
TEST(Storage, ReadsOnlyRegularFilesOfTheFolderAndNeverBlocks) {
  test::TempDir dir, outside;
  Storage s(dir.path());
  const auto& d = dir.path();
  std::ofstream(d / "plain") << "text";
  // With no writer on the FIFO, a plain blocking open for reading would hang the test here instead
  // of failing it.
  ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0644), 0);
  std::filesystem::create_directory(d / "folder");
  std::ofstream(outside.path() / "secret") << "secret";
  std::filesystem::create_symlink(outside.path() / "secret", d / "link");
  std::ofstream(d / "huge") << "x";
  // The size alone is 1 GiB, against the cap of 1 MiB (1u << 20) passed below, so this must be
  // refused by size.
  std::filesystem::resize_file(d / "huge", uintmax_t{1} << 30);  // sparse
  struct Case {
    const char* name;
    FileRead expected;
  };
  for (const Case& c : {Case{"plain", FileRead::kOk}, Case{"missing", FileRead::kMissing},
                        Case{"fifo", FileRead::kNotRegular}, Case{"folder", FileRead::kNotRegular},
                        Case{"link", FileRead::kNotRegular}, Case{"huge", FileRead::kTooLarge}}) {
    // Starts non-empty so that a failed read is seen to clear it; otherwise a caller could take
    // old text for the file's content.
    std::string out = "left over";
    EXPECT_EQ(s.Read(c.name, 1u << 20, out), c.expected) << c.name;
    EXPECT_EQ(out, c.expected == FileRead::kOk ? "text" : "") << c.name;
    // Present asks whether something stands at the name, not whether it can be read: the FIFO, the
    // folder and the link all count.
    EXPECT_EQ(s.Present(c.name), c.expected != FileRead::kMissing) << c.name;
  }
  // Assets may be links, within their folder.
  std::string out;
  // The link that s.Read refused is followed here because the third argument is true, even though
  // its target lies in another folder. Keeping links within a folder is therefore up to the caller
  // of this function.
  EXPECT_EQ(ReadRegularFile(d / "link", 100, true, out), FileRead::kOk);
  EXPECT_EQ(out, "secret");
}

TEST(Storage, AWriteKeepingTheOldFileRenamesItToTheBackup) {
  test::TempDir dir;
  Storage s(dir.path());
  // With no old file there is nothing to rename, and that is no failure: the write succeeds and no
  // backup appears.
  ASSERT_TRUE(s.WriteAtomicKeeping("save", "save.bak", true, "one"));
  EXPECT_FALSE(s.Present("save.bak"));
  ASSERT_TRUE(s.WriteAtomicKeeping("save", "save.bak", true, "two"));
  EXPECT_EQ(s.Read("save").value(), "two");
  EXPECT_EQ(s.Read("save.bak").value(), "one");
  // Without keeping, "two" is simply replaced, and the backup stays one step further behind.
  ASSERT_TRUE(s.WriteAtomicKeeping("save", "save.bak", false, "three"));
  EXPECT_EQ(s.Read("save.bak").value(), "one") << "not kept when told";
  s.FailWritesForTest(true);
  // A failed write must leave both names alone. Had "save" been renamed before the failure, it
  // would be missing now and the backup would read "three".
  EXPECT_FALSE(s.WriteAtomicKeeping("save", "save.bak", true, "four"));
  s.FailWritesForTest(false);
  EXPECT_EQ(s.Read("save").value(), "three");
  EXPECT_EQ(s.Read("save.bak").value(), "one");
}

// A browser copies the save folder to its storage when told of a change: it must hear of
// every change, after the new file took its name, and of none that failed.
struct ChangeLog {
  static inline std::vector<std::string> seen;  // "save" as it read at each notice
  // Points at a local of the test, so it must be set before the callback is hooked and not used
  // after that Storage is gone.
  static inline Storage* storage = nullptr;
  static void Note() { seen.push_back(storage->Read("save").value_or("<none>")); }
};

TEST(Storage, EveryChangeIsToldOnceItStandsAndFailuresAreNot) {
  test::TempDir dir;
  Storage s(dir.path());
  ChangeLog::seen.clear();
  ChangeLog::storage = &s;
  s.SetOnChanged(ChangeLog::Note);
  EXPECT_TRUE(s.WriteAtomic("save", "one"));
  EXPECT_TRUE(s.WriteAtomicKeeping("save", "save.bak", true, "two"));
  EXPECT_TRUE(s.Rename("save.bak", "old"));
  EXPECT_TRUE(s.Remove("old"));
  EXPECT_FALSE(s.Remove("old")) << "nothing was there";
  s.FailWritesForTest(true);
  EXPECT_FALSE(s.WriteAtomic("save", "three"));
  EXPECT_FALSE(s.WriteAtomicKeeping("save", "save.bak", true, "three"));
  s.FailWritesForTest(false);
  EXPECT_TRUE(s.Remove("save"));
  s.SetOnChanged(nullptr);
  EXPECT_TRUE(s.WriteAtomic("save", "four"));
  // The keeping write tells of its backup's rename and of its own.
  EXPECT_EQ(ChangeLog::seen, (std::vector<std::string>{"one", "<none>", "two", "two", "two", "<none>"}));
}

TEST(Storage, DataDirFollowsXdgDataHome) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(Storage::DefaultDataDir(), std::filesystem::path("/tmp/xdg-test/farcorner"));
  // The XDG specification has relative paths ignored; following one would make the save folder
  // depend on the working directory.
  setenv("XDG_DATA_HOME", "relative/path", 1);
  EXPECT_NE(Storage::DefaultDataDir(), std::filesystem::path("relative/path/farcorner"));
  // A variable that was unset is unset again rather than left empty, so later tests see the same
  // environment.
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

TEST(PlayerPrefs, KeysPersistAcrossEnginesAndBrokenFilesReadAsEmpty) {
  test::TempDir dir;
  {
    Engine e({FC_ASSET_SOURCE_DIR, dir.path(), 1});
    EXPECT_FALSE(PlayerPrefs::HasKey("isCompleteTutorial"));
    PlayerPrefs::SetString("isCompleteTutorial", "skipTutorial");
    PlayerPrefs::SetString("isCompleteTutorial", "skipTutorial");
  }
  {
    // The first engine ended with its scope, so this one has to find the value in the shared
    // folder.
    Engine e({FC_ASSET_SOURCE_DIR, dir.path(), 1});
    EXPECT_EQ(PlayerPrefs::GetString("isCompleteTutorial"), "skipTutorial");
    PlayerPrefs::DeleteKey("isCompleteTutorial");
    // Deleting a key that is already gone must be harmless, as setting the same value twice was
    // above.
    PlayerPrefs::DeleteKey("isCompleteTutorial");
    EXPECT_FALSE(PlayerPrefs::HasKey("isCompleteTutorial"));
  }
  std::ofstream(dir.path() / PlayerPrefs::kFileName) << "{not json";
  Engine e({FC_ASSET_SOURCE_DIR, dir.path(), 1});
  EXPECT_FALSE(PlayerPrefs::HasKey("isCompleteTutorial"));
}

TEST(Resources, PathsNeverLeaveTheAssetRoot) {
  // Paths are judged by their parts, not by where they lead: "a/../b" would stay inside the root
  // but is still refused, and so are empty parts as in "a//b" and "a/".
  for (const char* bad : {"", "/abs", "../x", "a/../b", "a//b", "a/", "a\\b", "./a"})
    EXPECT_FALSE(Resources::IsSafePath(bad)) << bad;
  for (const char* good : {"MyData", "RolesData/Player", "Icons/icon-iHappy"}) EXPECT_TRUE(Resources::IsSafePath(good));
}

TEST(Resources, MalformedJsonGivesNothingAndListingIsSorted) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "Folder");
  std::ofstream(dir.path() / "Folder" / "b.json") << "{}";
  std::ofstream(dir.path() / "Folder" / "a.json") << "{ broken";
  std::ofstream(dir.path() / "Folder" / "c.png") << "x";
  Resources r(dir.path());
  EXPECT_FALSE(r.ReadJson("Folder/a").has_value());
  EXPECT_TRUE(r.ReadJson("Folder/b").has_value());
  // The files were made in the order b, a, c, so creation order would not pass. Listing goes by
  // name without the extension, and the broken "a" is listed although it cannot be read.
  EXPECT_EQ(r.ListFolder("Folder"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(r.ListFolder("Missing").empty());
}

}  // namespace
}  // namespace fc
