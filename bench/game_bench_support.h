#pragma once
// The game as the app starts it, for benchmarks: an engine on the shipped assets with the
// game registered and the audio manager made, a data folder of its own, a fresh world.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/game_manager.h"
#include "platform/engine.h"
#include "scenes/scenes.h"
#include "world/my_data.h"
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

}  // namespace fc::bench
