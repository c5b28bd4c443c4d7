// A screenshot is on disk whole, or the run fails naming the path and leaves nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <fstream>

#include "app/app_run.h"
#include "support/temp_dir.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using test::FolderContents;
using test::RunApp;

// Looks only at the two ends: the eight-byte PNG signature and the last eight bytes, which are the
// type and checksum of the closing IEND chunk, so a picture cut short lacks the tail. The size
// test comes first because it keeps size() - 8 from wrapping below zero on short input.
bool WholePng(const std::string& bytes) {
  static const std::string sig("\x89PNG\r\n\x1a\n", 8);
  static const std::string iend("IEND\xae\x42\x60\x82", 8);
  return bytes.size() > 16 && bytes.compare(0, 8, sig) == 0 && bytes.compare(bytes.size() - 8, 8, iend) == 0;
}

TEST(ScreenshotWrite, APathThatCannotHoldTheFileFailsNamingIt) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "a-folder");
  struct Case {
    const char* what;
    fs::path target;
  };
  const Case cases[] = {
      {"a file of the kernel", "/proc/version"},
      {"a device", "/dev/null"},
      {"a folder", dir.path() / "a-folder"},
      {"a missing folder", dir.path() / "no" / "such" / "x.png"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    test::RunResult r = RunApp({"--screenshot", k.target.string(), "--scene", "MainMenu"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cannot write " + k.target.string()), std::string::npos) << r.err;
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null")) << "the device is still a device";
  // The listing is compared whole, so it also shows that the missing parents of x.png were not
  // created.
  EXPECT_EQ(FolderContents(dir.path()), (std::map<std::string, std::string>{{"a-folder/", ""}}))
      << "no temporary file is left";
}

TEST(ScreenshotWrite, AWriteCutShortLeavesTheOldFileAndFails) {
  test::TempDir dir;
  const fs::path png = dir.path() / "shot.png";
  std::ofstream(png) << "the old picture";
  // A file size limit cuts the write short the way a full disk does.
  struct sigaction ignore{}, old{};
  // Passing the size limit raises SIGXFSZ, which kills the process by default. Ignored, it lets
  // the write fail with an error that the run can report.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit drops, so an unprivileged process may raise it again. The picture has to
  // be larger than these 4096 bytes for the write to fail.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  test::RunResult r = RunApp({"--screenshot", png.string(), "--scene", "MainMenu"});
  // The limit is lifted before the signal's old action returns, so no write in between can kill
  // the test.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot write " + png.string()), std::string::npos) << r.err;
  EXPECT_EQ(FolderContents(dir.path()), (std::map<std::string, std::string>{{"shot.png", "the old picture"}}));

  // Without the limit the same run replaces the old file with a whole picture.
  r = RunApp({"--screenshot", png.string(), "--scene", "MainMenu"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto files = FolderContents(dir.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(WholePng(files["shot.png"]));
}

}  // namespace
}  // namespace fc
