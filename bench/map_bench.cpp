// Building one map headless on the default grid, scene objects included: a new map (every
// generation step, 70 floors, buildings, spawns) and a restore of a stored one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/game_manager.h"
#include "mapgen/main_map_manager.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/tilemap/tilemap.h"
#include "scenes/scenes.h"
#include "world/my_data.h"
#include "world/save_data.h"
#include "world/wall_tile_map.h"

namespace fc {
namespace {

// The objects of the game scene that the map builder needs, in the game scene's order.
void BuildMapScene(Scene& scene) {
  CreateWallTileMap(scene);
  scene.CreateGameObject("BottomMenuPanel");
  scene.CreateGameObject("GameManager")->AddComponent<GameManager>();
  scene.CreateGameObject("MainMapManager")->AddComponent<MainMapManager>();
}

class BenchEngine {
 public:
  BenchEngine()
      : dir_(std::filesystem::temp_directory_path() / ("farcorner-map-bench-" + std::to_string(::getpid()))),
        engine_(MakeConfig(dir_)) {
    RegisterGame(engine_);  // the game's component types; "Main" is replaced below
    RegisterMapgenComponents(engine_.registry);
    engine_.scenes.Register("Main", BuildMapScene);
    engine_.scenes.Register("Empty", [](Scene&) {});
    SaveData::SetInstance(nullptr);
    MyData::ResetInstance();
    engine_.scenes.LoadNow("Main");  // the resource store is warm from here on, as in play
  }
  ~BenchEngine() {
    engine_.scenes.Shutdown();
    SaveData::SetInstance(nullptr);
    MyData::ResetInstance();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Engine& engine() { return engine_; }

 private:
  static EngineConfig MakeConfig(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    return EngineConfig{FC_ASSET_SOURCE_DIR, dir, 1};
  }
  std::filesystem::path dir_;
  Engine engine_;
};

void BM_GenerateNewMap(benchmark::State& state) {
  BenchEngine b;
  uint64_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    b.engine().scenes.LoadNow("Empty");
    SaveData::SetInstance(nullptr);  // a new world save: the map is generated
    b.engine().random.Seed(seed++);
    state.ResumeTiming();
    b.engine().scenes.LoadNow("Main");
  }
}
BENCHMARK(BM_GenerateNewMap)->Unit(benchmark::kMicrosecond);

void BM_RestoreMap(benchmark::State& state) {
  BenchEngine b;  // its world save holds the first map
  for (auto _ : state) {
    state.PauseTiming();
    b.engine().scenes.LoadNow("Empty");
    state.ResumeTiming();
    b.engine().scenes.LoadNow("Main");
  }
}
BENCHMARK(BM_RestoreMap)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fc
