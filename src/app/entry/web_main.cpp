// The game on a web page: the engine lives for the page, and frames come from the browser.
// The page may pass a few arguments: --seed N for a repeatable world, --daily YYYY-MM-DD for
// a day's world, and the bot's own
// (--headless --autoplay --games K), which plays in the page as it does natively.
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "frontend/main_menu_manager.h"
#include "platform/backend/web/web_backend.h"
#include "platform/engine.h"
#include "scenes/scenes.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const fc::app::Options o = fc::app::ParseOptions(args);
  if (o.autoplay && o.errors.empty()) {
    std::vector<std::string> bot{argv[0], "--assets", fc::web::kAssetRoot};
    bot.insert(bot.end(), args.begin(), args.end());
    std::vector<char*> ptrs;
    for (std::string& a : bot) ptrs.push_back(a.data());
    return fc::app::Main(static_cast<int>(ptrs.size()), ptrs.data());
  }
  fc::EngineConfig cfg;
  cfg.assetRoot = fc::web::kAssetRoot;
  cfg.dataDir = fc::web::kDataDir;
  if (o.errors.empty()) cfg.seed = o.seed;
  if (o.errors.empty() && !o.daily.empty()) fc::MainMenuManager::StartDailyOnArrival(o.daily);
  // Never freed: the page's frames use it after main has returned.
  auto* engine = new fc::Engine(cfg);
  fc::RegisterGame(*engine);
  fc::EnsureAudioManager();
  engine->scenes.LoadNow("MainMenu");
  if (!fc::web::RunInBrowser(*engine)) {
    std::fprintf(stderr, "farcorner: the page has no canvas to play on\n");
    return 1;
  }
  return 0;
}
