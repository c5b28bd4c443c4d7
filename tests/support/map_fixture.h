#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/backend/headless/headless_backend.h"
#include "platform/engine.h"
#include "support/temp_dir.h"

namespace fc {
class GameManager;
class MainMapManager;
class Tilemap;
class Scene;
class GameObject;
}  // namespace fc

namespace fc::test {

// The game scene's skeleton for map tests, in the order the game scene has it: the wall tile
// map "MainMapWall" (Tilemap + TilemapCollider2D, tag "Wall", layer "Collider"), the
// "BottomMenuPanel", "GameManager" with its component, then "MainMapManager", whose Awake
// builds the map.
void BuildMapTestScene(Scene& scene);

// Forgets the world save, the settings and the game manager's shared flags, so that a test
// starts from a new world save.
void ResetGameStatics();

// A headless engine on the real assets (or another asset root) with its own data folder and a
// fixed seed, the game's component types, and "Main" registered as BuildMapTestScene.
class MapFixture {
 public:
  explicit MapFixture(uint64_t seed = 1, std::filesystem::path assetRoot = FC_ASSET_SOURCE_DIR);
  ~MapFixture();
  MapFixture(const MapFixture&) = delete;
  MapFixture& operator=(const MapFixture&) = delete;

  // Builds "Main" at once (a new builder builds the map inside this call).
  void LoadMain();
  // A new world save moved to world cell (x, y) at `difficulty`, then LoadMain().
  void LoadNewWorldAt(int x, int y, int difficulty);
  // Frames of 1/60 s.
  void Step(int frames = 1);

  Engine& engine() { return engine_; }
  const std::filesystem::path& dataDir() const { return dir_.path(); }
  GameObject* Find(const std::string& name) const;
  MainMapManager* Builder() const;
  GameManager* Manager() const;
  Tilemap* WallMap() const;

 private:
  TempDir dir_;
  Engine engine_;
};

}  // namespace fc::test
