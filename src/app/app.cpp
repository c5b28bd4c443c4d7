#include "app/app.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bot.h"
#include "app/options.h"
#include "app/replay_play.h"
#include "app/scratch_dir.h"
#include "app/screens.h"
#include "frontend/main_menu_manager.h"
#include "frontend/records_screen.h"
#include "platform/core/text_out.h"
#include "platform/engine.h"
#include "platform/storage/storage.h"
#include "game/replay_recorder.h"
#include "scenes/scenes.h"

namespace fc::app {

namespace {

std::filesystem::path ExeDir() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p.parent_path();
}

extern "C" char** environ;

#ifndef __EMSCRIPTEN__
// 观看 on the records screen: the replay plays in a copy of the game of its own, which keeps
// its saves in a scratch folder, so the player's save is never touched. One copy at a time,
// for as long as the window runs.
class WatchCopies {
 public:
  // Started without a shell: the path read from the record is one argument, whatever it holds.
  void Start(const std::filesystem::path& assets, const std::filesystem::path& replay) {
    if (Running()) return;
    const std::string exe = (ExeDir() / "farcorner").string();
    std::vector<std::string> args{exe, "--replay", replay.string(), "--assets", assets.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) == 0) running_ = pid;
    else WriteText(stderr, "farcorner: could not start the replay of " + Quoted(replay.native()) + "\n");
  }
  // Reaps the copy once it has ended, so none waits as a zombie for the next press.
  bool Running() {
    if (running_ > 0 && waitpid(running_, nullptr, WNOHANG) != 0) running_ = 0;
    return running_ > 0;
  }

 private:
  pid_t running_ = 0;
};
#endif

volatile std::sig_atomic_t g_stop = 0;

void StopAfterThisGame(int sig) { g_stop = sig; }

int Autoplay(Engine& engine, const Options& o) {
  // A first Ctrl-C ends the run after the game in play, so the scratch folder is removed; a
  // second one (the handler resets itself) ends it at once.
  struct sigaction stop{};
  stop.sa_handler = StopAfterThisGame;
  stop.sa_flags = SA_RESETHAND;
  sigemptyset(&stop.sa_mask);
  struct sigaction oldInt{}, oldTerm{}, oldHup{};
  g_stop = 0;
  sigaction(SIGINT, &stop, &oldInt);
  sigaction(SIGTERM, &stop, &oldTerm);
  // A closed terminal is a request to stop too.
  sigaction(SIGHUP, &stop, &oldHup);
  const uint64_t base = o.seed.value_or(1);
  int code = 0;
  for (int g = 0; g < o.games && code == 0; ++g) {
    BotResult r = PlayGame(engine, base + static_cast<uint64_t>(g), o.continueGame, o.maxTurns);
    // A result line that was not written is a failed run (stdout closed, disk full).
    if (!WriteText(stdout, ToJson(r) + "\n") || std::fflush(stdout) != 0) {
      WriteText(stderr, "farcorner: cannot write the results to standard output\n");
      code = 1;
    } else if (g_stop) {
      code = 128 + g_stop;
    }
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);
  sigaction(SIGHUP, &oldHup, nullptr);
  return code;
}

// A reader that went away (`| head -1`) is a failed write, handled where the write is, not
// a death that leaves the scratch folder behind. Held for the run, then as it was.
class IgnoreBrokenPipe {
 public:
  IgnoreBrokenPipe() {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &old_);
  }
  ~IgnoreBrokenPipe() { sigaction(SIGPIPE, &old_, nullptr); }
  IgnoreBrokenPipe(const IgnoreBrokenPipe&) = delete;
  IgnoreBrokenPipe& operator=(const IgnoreBrokenPipe&) = delete;

 private:
  struct sigaction old_{};
};

// The run's folders: the assets, and where it keeps its data. The bot and the screenshot never
// touch the player's own save (they win, lose and delete), and a replay saves and loads as its
// game did: each in a scratch folder of its own, which `scratch` then holds. Nothing when the run
// cannot go on; the reason is said on standard error.
std::optional<EngineConfig> ConfigFor(const Options& o, std::unique_ptr<ScratchDir>& scratch) {
  EngineConfig cfg;
  cfg.assetRoot = o.assets.empty() ? Resources::FindAssetRoot(ExeDir()) : std::filesystem::path(o.assets);
  cfg.dataDir = o.dataDir;
  if (((o.autoplay || !o.screenshot.empty()) && o.dataDir.empty()) || !o.replay.empty()) {
    std::string why;
    scratch = ScratchDir::Make(&why);
    if (!scratch) {
      WriteText(stderr, "farcorner: " + why + " (pass --data-dir DIR)\n");
      return std::nullopt;
    }
    cfg.dataDir = scratch->path();
  }
  if (cfg.dataDir.empty() && Storage::DefaultDataDir().empty()) {
    WriteText(stderr,
              "farcorner: no home folder to keep the save in (HOME is unset or not an absolute path, and the "
              "user has none in the password database); pass --data-dir DIR\n");
    return std::nullopt;
  }
  cfg.seed = o.seed;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(cfg.assetRoot / "MyData.json", ec)) {
    WriteText(stderr, "farcorner: no game assets found at " + Quoted(cfg.assetRoot.native()) +
                          " (pass --assets DIR pointing at the game's assets folder)\n");
    return std::nullopt;
  }
  return cfg;
}

// The player's window, from the main menu (or the day given), until it closes.
int PlayInWindow(Engine& engine, const Options& o, ReplayRecorder& recorder) {
  if (!o.daily.empty()) MainMenuManager::StartDailyOnArrival(o.daily);
#ifndef __EMSCRIPTEN__
  WatchCopies copies;
  RecordsScreen::WatchHook() = [&engine, &copies](const std::string& replay) {
    copies.Start(engine.resources.root(), engine.storage.dataDir() / replay);
  };
  engine.AddAfterTasksHook([&copies](Engine&) { copies.Running(); });
#endif
  const int code = RunWindow(engine, o);
#ifndef __EMSCRIPTEN__
  RecordsScreen::WatchHook() = nullptr;  // it reaches this run's copies
#endif
  recorder.EndRun("left");
  return code;
}

}  // namespace

int Main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Options o = ParseOptions(args);
  if (!o.errors.empty()) {
    for (auto& e : o.errors) WriteText(stderr, "farcorner: " + e + "\n");
    WriteText(stderr, HelpText());
    return 2;
  }
  if (o.help) {
    WriteText(stdout, HelpText());
    return 0;
  }
  if (o.version) {
    WriteText(stdout, "farcorner " FC_VERSION "\n");
    return 0;
  }

  IgnoreBrokenPipe pipe;
  std::unique_ptr<ScratchDir> scratch;
  const std::optional<EngineConfig> cfg = ConfigFor(o, scratch);
  if (!cfg) return 1;
  Engine engine(*cfg);
  RegisterGame(engine);
  EnsureAudioManager();
  // Every game records itself (replays/ in the data folder).
  std::shared_ptr<ReplayRecorder> recorder = ReplayRecorder::Install(engine, FC_VERSION);
  // A screenshot is no game played: it leaves no replay in the folder it reads.
  if (!o.screenshot.empty()) recorder->SetWrites(false);

  // One copy of the game per data folder, for the whole run. A folder where no lock can be
  // made (read-only, no locks) is played as before: its saves fail and say so.
  const bool inUse = engine.storage.LockDataDir() == FolderLock::kHeldElsewhere;
  if (inUse && (o.autoplay || !o.screenshot.empty())) {
    WriteText(stderr, "farcorner: the data folder " + Quoted(engine.storage.dataDir().native()) +
                          " is in use by another copy of the game\n");
    return 1;
  }
  if (inUse) return RunInUseWindow(engine, o);

  if (!o.replay.empty()) {
    if (o.headless) return PlayReplayHeadless(engine, o.replay, FC_VERSION, recorder);
    return RunReplayWindow(engine, o, recorder);
  }
  if (o.autoplay) {
    if (!o.headless) WriteText(stderr, "farcorner: --autoplay runs headless\n");
    return Autoplay(engine, o);
  }
  if (!o.screenshot.empty()) return Screenshot(engine, o);
  return PlayInWindow(engine, o, *recorder);
}

}  // namespace fc::app
