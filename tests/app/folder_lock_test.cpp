// One copy of the game per data folder: a second copy on a held folder changes nothing in it
// and says which folder; a lock whose holder died is free again.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/app_run.h"
#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/storage/storage.h"
#include "support/game_harness.h"
#include "support/temp_dir.h"
#include "world/my_util.h"

namespace fc {
namespace {

using test::FolderContents;
using test::RunApp;

// Both copies live in one process here, so the lock has to conflict between two holders in the
// same process, not just between processes.
TEST(FolderLock, ASecondCopyOnAHeldFolderIsRefusedAndTheFirstsSaveStaysWhole) {
  // The first copy: a game on the folder, holding it, with a save of its own.
  test::GameHarness first(3);
  const std::filesystem::path dir = first.dataDir();
  ASSERT_EQ(first.engine().storage.LockDataDir(), FolderLock::kHeld);
  first.Load("Main");
  first.gm()->OpenFloatingMenuPanel();
  first.gm()->FloatingMenuSaveGame();
  ASSERT_TRUE(std::filesystem::exists(dir / "save"));
  // Taken after locking and saving, so it covers the save and anything the lock itself puts in the
  // folder.
  const auto before = FolderContents(dir);

  // The picture's path lies beside the data folder, not in it, so the folder comparison would miss
  // it and it gets its own check.
  const std::string png = (dir.parent_path() / (dir.filename().string() + "-shot.png")).string();
  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"the bot", {"--headless", "--autoplay", "--games", "1", "--seed", "2", "--data-dir", dir.string()}},
      {"the bot continuing", {"--headless", "--autoplay", "--continue", "--data-dir", dir.string()}},
      {"a screenshot", {"--screenshot", png, "--scene", "MainMenu", "--data-dir", dir.string()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const test::RunResult r = RunApp(c.args);
    // A held folder exits with 1, while a bad command line exits with 2.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "") << "no game was played";
    EXPECT_NE(r.err.find(dir.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("in use by another copy"), std::string::npos) << r.err;
    EXPECT_EQ(FolderContents(dir), before) << "nothing in the folder changed";
    EXPECT_FALSE(std::filesystem::exists(png));
  }
  // The first copy plays on and saves as before.
  EXPECT_TRUE(MyUtil::SaveSaveData());
}

TEST(FolderLock, TheLockGoesWithItsHolderHoweverItEnds) {
  test::TempDir dir;
  Storage a(dir.path() / "data");
  ASSERT_EQ(a.LockDataDir(), FolderLock::kHeld) << "the folder is made for the lock";
  Storage b(dir.path() / "data");
  EXPECT_EQ(b.LockDataDir(), FolderLock::kHeldElsewhere);
  EXPECT_EQ(a.LockDataDir(), FolderLock::kHeld) << "asking again keeps it";
  a.SetDataDir(dir.path() / "other");
  EXPECT_EQ(b.LockDataDir(), FolderLock::kHeld) << "a holder that moves to another folder lets go";
  // Assigning a fresh Storage that never asked for the lock makes `b` drop its own, which leaves
  // the folder free for the child below.
  b = Storage(dir.path() / "data");
  EXPECT_FALSE(b.holdsLock());

  // A holder killed outright leaves no stale lock.
  int ready[2];
  // The pipe makes the parent wait until the child has tried the lock. Without it `c` could ask
  // first and get it.
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child never leaves this block, so it cannot run the rest of the test. SIGKILL runs no
  // destructors, so the lock must go with the process itself.
  if (child == 0) {
    Storage held(dir.path() / "data");
    const char ok = held.LockDataDir() == FolderLock::kHeld ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char ok = 0;
  // The parent has closed its own write end, so if the child dies before writing, read returns 0
  // and the test fails instead of hanging.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(ok, 'y');
  Storage c(dir.path() / "data");
  EXPECT_EQ(c.LockDataDir(), FolderLock::kHeldElsewhere) << "held by the other process";
  ::kill(child, SIGKILL);
  // kill only sends the signal. Waiting for the child to end makes sure its lock is gone before
  // `c` asks again.
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(c.LockDataDir(), FolderLock::kHeld);
}

TEST(FolderLock, ABotOnAFreeFolderTakesItAndPlays) {
  test::TempDir dir;
  const test::RunResult r = RunApp({"--headless", "--autoplay", "--games", "1", "--seed", "4", "--max-turns", "3",
                                    "--data-dir", dir.path().string()});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out, "");
  // The run shared this process, so its lock must be released when main returns, not at process
  // exit.
  Storage after(dir.path());
  EXPECT_EQ(after.LockDataDir(), FolderLock::kHeld) << "let go when the run ended";
}

}  // namespace
}  // namespace fc
