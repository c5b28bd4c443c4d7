// The bot and the screenshot mode play in a scratch folder of their own: the player's save,
// wherever the environment puts it, is never read, written or deleted by them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <atomic>
#include <chrono>
#include <thread>

#include <fstream>
#include <iostream>

#include "app/app.h"
#include "app/app_run.h"
#include "app/scratch_dir.h"
#include "platform/storage/storage.h"
#include "support/temp_dir.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using test::FolderContents;
using test::RunApp;
using test::ScopedEnv;
using test::TempDir;

// Two games of at most four turns each. The second game's line carries the next seed, so a caller
// can tell that both were played: Bot("5") has to print seed 6 as well.
std::vector<std::string> Bot(const std::string& seed) {
  return {"--headless", "--autoplay", "--games", "2", "--seed", seed, "--max-turns", "4"};
}

TEST(ToolRuns, TheBotLeavesThePlayersSaveByteForByte) {
  struct Case {
    const char* what;
    bool xdg;  // XDG_DATA_HOME set, or only HOME
  };
  for (const Case& k : {Case{"XDG_DATA_HOME", true}, Case{"HOME only", false}}) {
    SCOPED_TRACE(k.what);
    TempDir home, tmp;
    // The two places the save can have: under XDG_DATA_HOME when that is set, otherwise under
    // .local/share in HOME.
    const fs::path player = k.xdg ? home.path() / "xdg" / "farcorner" : home.path() / ".local/share/farcorner";
    // A real save and preferences, made by the bot itself in a folder named to it.
    std::vector<std::string> first = Bot("3");
    first.insert(first.end(), {"--data-dir", player.string()});
    ASSERT_EQ(RunApp(first).code, 0);
    const auto before = FolderContents(player);
    ASSERT_TRUE(before.count("save")) << "the named folder holds the bot's save";

    // TMPDIR points at an empty folder of the test's own, so whatever a run leaves behind shows in
    // its listing.
    ScopedEnv env{{"HOME", home.path().string()},
                  {"XDG_DATA_HOME", k.xdg ? std::optional<std::string>((home.path() / "xdg").string()) : std::nullopt},
                  {"TMPDIR", tmp.path().string()}};
    // Another seed than the save was made with: a run that did write to the player's folder could
    // otherwise reproduce the same bytes and go unnoticed.
    test::RunResult r = RunApp(Bot("5"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\"seed\": 6"), std::string::npos) << "both games played: " << r.out;
    EXPECT_EQ(FolderContents(player), before) << "the player's folder is as it was";
    EXPECT_TRUE(FolderContents(tmp.path()).empty()) << "the scratch folder is gone after the run";
  }
}

TEST(ToolRuns, TheBotContinuesOnlyASaveInAFolderItIsGiven) {
  TempDir home, dir;
  ScopedEnv env{{"HOME", home.path().string()}, {"XDG_DATA_HOME", std::nullopt}};
  std::vector<std::string> args = Bot("3");
  args.push_back("--continue");
  // The command line is refused with code 2, apart from the 1 of a run that started and failed.
  test::RunResult refused = RunApp(args);
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find("--continue needs --data-dir"), std::string::npos) << refused.err;

  args = Bot("3");
  args.insert(args.end(), {"--data-dir", dir.path().string()});
  ASSERT_EQ(RunApp(args).code, 0);
  ASSERT_TRUE(fs::is_regular_file(dir.path() / "save"));
  // The same arguments now name a folder that holds a save, so --continue is accepted.
  args.push_back("--continue");
  test::RunResult r = RunApp(args);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"end\""), std::string::npos) << r.out;
  EXPECT_TRUE(FolderContents(home.path()).empty()) << "nothing in the home folder";
}

TEST(ToolRuns, ResultsThatCannotBeWrittenFailTheRun) {
  TempDir home;
  ScopedEnv env{{"HOME", home.path().string()}, {"XDG_DATA_HOME", std::nullopt}};
  // Standard output on a full disk: /dev/full takes nothing.
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  std::cout.flush();
  // Whatever is still buffered would be copied into the child by fork and could be written a
  // second time from there.
  std::fflush(nullptr);
  // A child process is used because the run needs its own standard output and error, which the
  // test runner must keep for itself.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(full, STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    // The numbers 1 and 2 keep the files open after dup2. A spare write end left open anywhere
    // would keep the parent's read from reaching the end.
    for (int fd : {full, err[0], err[1]}) ::close(fd);
    std::vector<std::string> words{"farcorner"};
    for (const std::string& w : Bot("3")) words.push_back(w);
    // The pointers are taken only once words is complete, since a later push_back could move the
    // strings they point into. The list ends in a null pointer, as main's argv does.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // The code goes to _exit, so the child neither returns into the test runner nor runs the exit
    // handlers it inherited.
    const int code = app::Main(static_cast<int>(words.size()), argv.data());
    ::_exit(code);
  }
  ::close(full);
  ::close(err[1]);
  // Read to the end before waiting: a child blocked on a full pipe would never exit, and waitpid
  // would never return.
  const std::string said = test::ReadToEndAndClose(err[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(said.find("cannot write the results"), std::string::npos) << said;
}

TEST(ToolRuns, AnInterruptedBotRunEndsAfterItsGameAndRemovesItsScratchFolder) {
  // Ctrl-C, a kill, a closed terminal.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir home, tmp;
    ScopedEnv env{{"HOME", home.path().string()}, {"XDG_DATA_HOME", std::nullopt}, {"TMPDIR", tmp.path().string()}};
    // The signal once the bot plays: its first save in the scratch folder shows it does.
    std::atomic<bool> done{false};
    // Watches from a second thread because RunApp holds this one until the run ends. The signal
    // goes to the test's own process.
    std::thread interrupt([&] {
      while (!done) {
        // Names are relative to the temporary folder, so the save appears as the scratch folder's
        // name followed by "/save". The size test keeps size() - 5 from wrapping on short names.
        for (const auto& [name, bytes] : FolderContents(tmp.path()))
          if (name.size() > 5 && name.compare(name.size() - 5, 5, "/save") == 0) {
            ::kill(::getpid(), sig);
            return;
          }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    // So many games that the signal arrives long before the last one.
    test::RunResult r = RunApp({"--headless", "--autoplay", "--games", "10000", "--max-turns", "3"});
    // Set before the join: if no save ever appeared, the thread would otherwise poll for ever and
    // the join would hang.
    done = true;
    interrupt.join();
    // The shell's convention for an end by signal: SIGINT is 2 and gives 130, SIGHUP gives 129,
    // SIGTERM 143.
    EXPECT_EQ(r.code, 128 + sig);
    EXPECT_LT(std::count(r.out.begin(), r.out.end(), '\n'), 10000);
    EXPECT_TRUE(FolderContents(tmp.path()).empty());
    EXPECT_TRUE(FolderContents(home.path()).empty());
  }
}

// `farcorner --headless --autoplay --games 100 | head -1`: the reader goes after one line.
TEST(ToolRuns, AReaderThatGoesAwayFailsTheRunAndTheScratchFolderGoesToo) {
  TempDir home, tmp;
  ScopedEnv env{{"HOME", home.path().string()}, {"XDG_DATA_HOME", std::nullopt}, {"TMPDIR", tmp.path().string()}};
  int out[2], err[2];
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(err), 0);
  std::cout.flush();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    // The child's copy of out[0] has to go too: while any read end is open, writing to the pipe
    // does not fail, and the reader's leaving would not be noticed.
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    std::vector<std::string> words{"farcorner", "--headless", "--autoplay", "--games", "100", "--max-turns", "3"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int code = app::Main(static_cast<int>(words.size()), argv.data());
    // _exit does not flush the C++ streams, so it is done by hand here.
    std::cout.flush();
    std::cerr.flush();
    ::_exit(code);
  }
  ::close(out[1]);
  ::close(err[1]);
  // One line, then the pipe is closed, as head does.
  std::string first;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') first.push_back(c);
  ::close(out[0]);
  const std::string said = test::ReadToEndAndClose(err[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_NE(first.find("\"seed\": 1"), std::string::npos) << first;
  // SIGPIPE kills a process by default, which would leave no chance to remove the scratch folder.
  // The child has to exit by itself, with the failure in its code.
  ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(said.find("cannot write the results"), std::string::npos) << said;
  EXPECT_TRUE(FolderContents(tmp.path()).empty());
}

// Without a usable HOME the save would follow the working folder: the password database's
// home is taken instead.
TEST(ToolRuns, AMissingOrRelativeHomeTakesTheUsersHomeNotTheWorkingFolder) {
  passwd* pw = ::getpwuid(::getuid());
  if (!pw || !pw->pw_dir || !fs::path(pw->pw_dir).is_absolute()) GTEST_SKIP() << "no home in the password database";
  // Copied into a path at once, because getpwuid returns static storage that a later lookup may
  // overwrite.
  const fs::path expected = fs::path(pw->pw_dir) / ".local/share/farcorner";
  struct Case {
    const char* what;
    std::optional<std::string> home;
  };
  for (const Case& k : {Case{"unset", std::nullopt}, Case{"empty", ""}, Case{"relative", "somewhere/else"},
                        Case{"dot", "."}}) {
    SCOPED_TRACE(k.what);
    ScopedEnv env{{"HOME", k.home}, {"XDG_DATA_HOME", std::nullopt}};
    EXPECT_EQ(Storage::DefaultDataDir(), expected);
  }
  // A relative XDG_DATA_HOME is passed over as if unset, and the absolute HOME decides.
  ScopedEnv env{{"HOME", "/home/someone"}, {"XDG_DATA_HOME", "relative"}};
  EXPECT_EQ(Storage::DefaultDataDir(), fs::path("/home/someone/.local/share/farcorner"));
}

TEST(ToolRuns, AScreenshotNeverEmptiesAFolderItDidNotMake) {
  TempDir tmp, out;
  // The name an earlier version used for its scratch folder, held by someone else.
  const fs::path squatter = tmp.path() / ("farcorner-shot-" + std::to_string(::getpid()));
  fs::create_directories(squatter);
  std::ofstream(squatter / "keep.txt") << "mine";
  ScopedEnv env{{"TMPDIR", tmp.path().string()}};
  test::RunResult r = RunApp({"--screenshot", (out.path() / "a.png").string(), "--scene", "MainMenu"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The exact listing shows two things: the other folder kept its file, and the run's own scratch
  // folder is gone.
  EXPECT_EQ(FolderContents(tmp.path()), (std::map<std::string, std::string>{
                                            {squatter.filename().string() + "/", ""},
                                            {squatter.filename().string() + "/keep.txt", "mine"}}));
}

TEST(ToolRuns, AnUnusableTmpdirFallsBackAndNoFolderAtAllIsAClearFailure) {
  TempDir base, out;
  std::ofstream(base.path() / "a-file") << "x";
  struct Case {
    const char* what;
    std::optional<std::string> tmpdir;
  };
  const Case cases[] = {
      {"missing", (base.path() / "nowhere").string()},
      {"a file", (base.path() / "a-file").string()},
      {"empty", std::string()},
      {"relative", std::string("tmp")},
      {"unset", std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ScopedEnv env{{"TMPDIR", k.tmpdir}};
    const fs::path png = out.path() / "shot.png";
    // Removes the picture of the case before, so that finding one below proves this run wrote it.
    fs::remove(png);
    test::RunResult r = RunApp({"--screenshot", png.string(), "--scene", "MainMenu"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(png));

    std::string why;
    // The second argument is the folder to fall back on. It does not exist here and TMPDIR is
    // unusable, so Make has nowhere left and returns null with the reason.
    EXPECT_EQ(app::ScratchDir::Make(&why, base.path() / "no-tmp"), nullptr);
    EXPECT_NE(why.find("no writable temporary folder"), std::string::npos) << why;
  }
  // A usable TMPDIR is where the scratch folder goes, private to us.
  ScopedEnv env{{"TMPDIR", base.path().string()}};
  std::string why;
  auto dir = app::ScratchDir::Make(&why, base.path() / "no-tmp");
  ASSERT_TRUE(dir) << why;
  EXPECT_EQ(dir->path().parent_path(), base.path());
  // The mask leaves out the special bits, such as a set-group-ID bit inherited from the parent
  // folder, and compares only read, write and execute.
  EXPECT_EQ(fs::status(dir->path()).permissions() & fs::perms::all, fs::perms::owner_all);
  // Kept apart because the path belongs to the object, whose destruction in the next step removes
  // the folder.
  const fs::path made = dir->path();
  dir.reset();
  EXPECT_FALSE(fs::exists(made));
}

}  // namespace
}  // namespace fc
