/*
 * Runs map tests on a headless engine with a reduced "Main" scene. Construction sets up the engine
 * and its registrations but loads nothing; a test then calls LoadMain or LoadNewWorldAt, steps
 * frames and reaches objects through lookups by name. The world save, the settings and the
 * GameManager flags are static, so they are cleared at both ends of a fixture's life and do not
 * leak into the next test.
 */
#include "support/map_fixture.h"

#include "game/game_manager.h"
#include "mapgen/main_map_manager.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/tilemap/tilemap.h"
#include "scenes/scenes.h"
#include "world/my_data.h"
#include "world/save_data.h"
#include "world/wall_tile_map.h"

namespace fc::test {

void BuildMapTestScene(Scene& scene) {
  CreateWallTileMap(scene);
  scene.CreateGameObject("BottomMenuPanel");
  scene.CreateGameObject("GameManager")->AddComponent<GameManager>();
  scene.CreateGameObject("MainMapManager")->AddComponent<MainMapManager>();
}

void ResetGameStatics() {
  SaveData::SetInstance(nullptr);
  MyData::ResetInstance();
  GameManager::inputValidity = false;
  GameManager::winningTheGame = false;
  GameManager::isLoadGame = false;
}

// dir_ is declared before engine_, so its folder exists when the engine takes the path and is
// removed only after the engine is destroyed.
MapFixture::MapFixture(uint64_t seed, std::filesystem::path assetRoot)
    : engine_(EngineConfig{std::move(assetRoot), dir_.path(), seed}) {
  ResetGameStatics();
  RegisterGame(engine_);  // the game's component types (and scenes)
  RegisterMapgenComponents(engine_.registry);
  // Has to follow RegisterGame, so that this builder is the one "Main" ends up with.
  engine_.scenes.Register("Main", BuildMapTestScene);  // in place of the full game screen
}

MapFixture::~MapFixture() {
  engine_.scenes.Shutdown();
  ResetGameStatics();
}

void MapFixture::LoadMain() { engine_.scenes.LoadNow("Main"); }

void MapFixture::LoadNewWorldAt(int x, int y, int difficulty) {
  // Dropping the held save makes Instance() create a fresh one; its cell and difficulty must be
  // set before the load, which builds the map from them.
  SaveData::SetInstance(nullptr);
  SaveData& s = SaveData::Instance();
  s.nowPositionInMapIntX = x;
  s.nowPositionInMapIntY = y;
  s.nowLevelDifficulty = difficulty;
  LoadMain();
}

void MapFixture::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine_.Step(HeadlessBackend::kStep);
}

GameObject* MapFixture::Find(const std::string& name) const { return engine_.scenes.Find(name); }

MainMapManager* MapFixture::Builder() const {
  GameObject* o = Find("MainMapManager");
  return o ? o->GetComponent<MainMapManager>() : nullptr;
}

GameManager* MapFixture::Manager() const {
  GameObject* o = Find("GameManager");
  return o ? o->GetComponent<GameManager>() : nullptr;
}

Tilemap* MapFixture::WallMap() const {
  GameObject* o = Find("MainMapWall");
  return o ? o->GetComponent<Tilemap>() : nullptr;
}

}  // namespace fc::test
