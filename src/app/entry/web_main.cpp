// The game on a web page: the engine lives for the page, and frames come from the browser.
#include <cstdio>

#include "platform/backend/web/web_backend.h"
#include "platform/engine.h"
#include "scenes/scenes.h"

int main() {
  fc::EngineConfig cfg;
  cfg.assetRoot = fc::web::kAssetRoot;
  cfg.dataDir = fc::web::kDataDir;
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
