#pragma once
// The game as the app starts it, for benchmarks: an engine on the shipped assets with the
// game registered and the audio manager made, a data folder of its own, a fresh world.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "actors/board_hints.h"
#include "game/current_map.h"
#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/scene/scene_manager.h"
#include "scenes/scenes.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "world/role.h"
#include "world/save_data.h"

namespace fc::bench {

class GameEngine {
 public:
  explicit GameEngine(uint64_t seed = 1, int width = 1080, int height = 2160) : dir_(MakeDir()) {
    ResetStatics();
    EngineConfig cfg{FC_ASSET_SOURCE_DIR, dir_, seed};
    cfg.screenWidth = width;
    cfg.screenHeight = height;
    engine_ = std::make_unique<Engine>(cfg);
    RegisterGame(*engine_);
    EnsureAudioManager();
  }
  ~GameEngine() {
    engine_.reset();
    ResetStatics();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  GameEngine(const GameEngine&) = delete;
  GameEngine& operator=(const GameEngine&) = delete;

  Engine& engine() { return *engine_; }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->Step(1.0f / 60.0f);
  }

 private:
  // Statics of the game outlive engines: every engine starts from a fresh world.
  static void ResetStatics() {
    MyData::ResetInstance();
    SaveData::SetInstance(nullptr);
    GameManager::inputValidity = false;
    GameManager::winningTheGame = false;
    GameManager::isLoadGame = false;
  }
  static std::filesystem::path MakeDir() {
    static int counter = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("farcorner-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    return dir;
  }
  std::filesystem::path dir_;
  std::unique_ptr<Engine> engine_;
};

// Enemies on the current map record.
inline int Enemies() {
  auto map = CurrentMapRecord();
  if (!map) return 0;
  int n = 0;
  for (const auto& r : map->roles)
    if (r && r->name != "Player") ++n;
  return n;
}

// Loads the game scene on the first world cell (in row order) whose new map gets `want`
// enemies; false when none does.
inline bool LoadMapWithEnemies(GameEngine& g, int want) {
  const MyData& d = MyData::Instance();
  for (int y = 0; y < d.mapSizeY; ++y)
    for (int x = 0; x < d.mapSizeX; ++x) {
      SaveData::SetInstance(nullptr);
      SaveData& s = SaveData::Instance();
      s.nowPositionInMapIntX = x;
      s.nowPositionInMapIntY = y;
      s.nowLevelDifficulty = 1 + x + y;
      g.engine().scenes.LoadNow("Main");
      g.Step();
      if (Enemies() == want) return true;
    }
  return false;
}

// Full stats, then the End Turn; a few frames in, the first enemy is on its way.
inline void StartEnemiesTurn(GameEngine& g) {
  GameManager* gm = GameManager::Instance();
  gm->SetHP(100);
  gm->SetFood(100);
  gm->EndTurnButtonDown();
  // Four enemies around the player can take more than 100 HP: the warning asks, and is answered.
  if (gm->EndTurnMayKill()) gm->EndTurnQuestionYes();
  g.Step(3);
}

// Loads the game scene on the largest board the settings accept (63 x 64) with `enemies`
// enemies (the difficulty sets how many); false when the map did not get them all.
inline bool LoadBigBoard(GameEngine& g, int enemies) {
  auto d = std::make_shared<MyData>(MyData::Instance());
  d->mainMapCols = 63;
  d->mainMapRows = 64;
  MyData::SetInstance(d);
  SaveData::SetInstance(nullptr);
  SaveData& s = SaveData::Instance();
  s.nowLevelDifficulty = 4 * enemies;  // a new map gets difficulty / 4 enemies
  g.engine().scenes.LoadNow("Main");
  g.Step(2);
  return Enemies() == enemies && GameManager::Instance() && BoardHints::Find();
}

}  // namespace fc::bench
