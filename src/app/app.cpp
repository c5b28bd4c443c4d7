#include "app/app.h"

#include <filesystem>
#include <iostream>
#include <memory>

#include "app/bot.h"
#include "app/options.h"
#include "app/scratch_dir.h"
#include "app/screens.h"
#include "platform/engine.h"
#include "scenes/scenes.h"

namespace fc::app {

namespace {

std::filesystem::path ExeDir() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p.parent_path();
}

int Autoplay(Engine& engine, const Options& o) {
  const uint64_t base = o.seed.value_or(1);
  for (int g = 0; g < o.games; ++g) {
    BotResult r = PlayGame(engine, base + static_cast<uint64_t>(g), o.continueGame, o.maxTurns);
    std::cout << ToJson(r) << std::endl;
    // A result line that was not written is a failed run (stdout closed, disk full).
    if (!std::cout) {
      std::cerr << "farcorner: cannot write the results to standard output\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace

int Main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Options o = ParseOptions(args);
  if (!o.errors.empty()) {
    for (auto& e : o.errors) std::cerr << "farcorner: " << e << "\n";
    std::cerr << HelpText();
    return 2;
  }
  if (o.help) {
    std::cout << HelpText();
    return 0;
  }
  if (o.version) {
    std::cout << "farcorner " << FC_VERSION << "\n";
    return 0;
  }

  EngineConfig cfg;
  cfg.assetRoot = o.assets.empty() ? Resources::FindAssetRoot(ExeDir()) : std::filesystem::path(o.assets);
  cfg.dataDir = o.dataDir;
  // The bot and the screenshot never touch the player's own save: they win, lose and delete.
  std::unique_ptr<ScratchDir> scratch;
  if ((o.autoplay || !o.screenshot.empty()) && o.dataDir.empty()) {
    std::string why;
    scratch = ScratchDir::Make(&why);
    if (!scratch) {
      std::cerr << "farcorner: " << why << " (pass --data-dir DIR)\n";
      return 1;
    }
    cfg.dataDir = scratch->path();
  }
  cfg.seed = o.seed;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(cfg.assetRoot / "MyData.json", ec)) {
    std::cerr << "farcorner: no game assets found at " << cfg.assetRoot
              << " (pass --assets DIR pointing at the game's assets folder)\n";
    return 1;
  }
  Engine engine(cfg);
  RegisterGame(engine);
  EnsureAudioManager();

  if (o.autoplay) {
    if (!o.headless) std::cerr << "farcorner: --autoplay runs headless\n";
    return Autoplay(engine, o);
  }
  if (!o.screenshot.empty()) return Screenshot(engine, o);
  return RunWindow(engine, o);
}

}  // namespace fc::app
