// The game on a web page: the engine lives for the page, and frames come from the browser.
// The page may pass a few arguments: --seed N for a repeatable world, --daily YYYY-MM-DD for
// a day's world, --replay FILE for a replay it put in its memory, --records to open on the
// record of runs, and the bot's own (--headless --autoplay --games K), which plays in the page
// as it does natively.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "app/replay_play.h"
#include "app/replay_window.h"
#include "frontend/main_menu_manager.h"
#include "frontend/records_screen.h"
#include "game/game_manager.h"
#include "game/replay.h"
#include "game/replay_recorder.h"
#include "platform/backend/web/web_backend.h"
#include "platform/engine.h"
#include "platform/storage/lasting.h"
#include "scenes/scenes.h"
#include "world/save_data.h"

namespace {

// A replay plays in a folder of its own that the page never keeps: its game saves and loads
// as the recorded one did, and the player's save in /save is never touched.
constexpr const char* kWatchDir = "/watching";

// The run's replay as a share may carry it: ended now (the panel is up, the game is over) so
// the file holds its end, and whole on the page's file system.
std::string ReplayToShare(fc::Engine& engine) {
  fc::ReplayRecorder* r = fc::ReplayRecorder::Current();
  if (!r) return "";
  if (r->recording())
    r->EndRun(fc::GameManager::WinningTheGame() ? "won" : fc::SaveData::Instance().playerHp == 0 ? "dead" : "left");
  const std::string file = r->CurrentReplayFile();
  return file.empty() ? std::string() : (engine.storage.dataDir() / file).string();
}

int Watch(fc::replay::Replay r) {
  fc::EngineConfig cfg;
  cfg.assetRoot = fc::web::kAssetRoot;
  cfg.dataDir = kWatchDir;
  std::error_code ec;
  std::filesystem::create_directories(kWatchDir, ec);
  // Never freed, as below: the page's frames use them after main has returned.
  auto* engine = new fc::Engine(cfg);
  fc::RegisterGame(*engine);
  fc::EnsureAudioManager();
  auto* recorder = new std::shared_ptr<fc::ReplayRecorder>(fc::ReplayRecorder::Install(*engine, FC_VERSION));
  auto* play = new fc::app::ReplayPlayback(*engine, std::move(r), *recorder);
  play->Begin();
  auto* view = new fc::app::ReplayWindow(*engine, *play, [] { fc::web::LeaveReplay(); });
  if (!fc::web::RunInBrowser(*engine, [view](float dt) { view->Frame(dt); })) {
    std::fprintf(stderr, "farcorner: the page has no canvas to play on\n");
    return 1;
  }
  // The replay's folder is memory the page never keeps: its saves count as kept when made, as
  // natively, so the game waits for no storage the recorded one did not wait for.
  fc::Lasting::SetKeeper(nullptr);
  fc::Lasting::SetAvailable(true);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool records = std::erase(args, std::string("--records")) > 0;
  const fc::app::Options o = fc::app::ParseOptions(args);
  if (o.autoplay && o.errors.empty()) {
    std::vector<std::string> bot{argv[0], "--assets", fc::web::kAssetRoot};
    bot.insert(bot.end(), args.begin(), args.end());
    std::vector<char*> ptrs;
    for (std::string& a : bot) ptrs.push_back(a.data());
    return fc::app::Main(static_cast<int>(ptrs.size()), ptrs.data());
  }
  if (o.errors.empty() && !o.replay.empty()) {
    fc::app::ReplayRefusal why;
    auto r = fc::app::ReadReplay(o.replay, FC_VERSION, fc::replay::SettingsHash(fc::web::kAssetRoot), &why);
    if (r) return Watch(std::move(*r));
    // Refused: the page says why in the player's words, the console in full, and the game is
    // there as ever under it.
    std::fprintf(stderr, "farcorner: %s\n", why.detail.c_str());
    fc::web::SayReplayRefused(why.words);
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
  // Every game records itself (replays/ in the save folder), as natively.
  new std::shared_ptr<fc::ReplayRecorder>(fc::ReplayRecorder::Install(*engine, FC_VERSION));
  fc::RecordsScreen::WatchHook() = [](const std::string& replay) { fc::web::WatchReplay(replay); };
  fc::web::SetShareReplay([engine] { return ReplayToShare(*engine); });
  engine->scenes.LoadNow(records ? "Records" : "MainMenu");
  if (!fc::web::RunInBrowser(*engine)) {
    std::fprintf(stderr, "farcorner: the page has no canvas to play on\n");
    return 1;
  }
  return 0;
}
