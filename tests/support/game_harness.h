#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/scene/game_object.h"
#include "platform/tilemap/tilemap.h"
#include "support/temp_dir.h"

namespace fc {
class BoxCollider2D;
class Engine;
class GameObject;
class GameManager;
class MainMapManager;
class Scene;
class Tilemap;
}  // namespace fc

namespace fc::test {

// The component `C` of `o`; nullptr without an object.
template <class C>
C* ComponentOf(GameObject* o) {
  return o ? o->GetComponent<C>() : nullptr;
}

// Forgets the world save, the settings and the game manager's shared flags, which outlive
// engines, so that a test starts from a new world save.
void ResetGameStatics();

// The game scene's skeleton for map tests, in the order the game scene has it: the wall tile
// map "MainMapWall", the "BottomMenuPanel", "GameManager" with its component, then
// "MainMapManager", whose Awake builds the map.
void BuildMapTestScene(Scene& scene);

// The tests' harness: a headless engine on the shipped assets (a fixture folder, or with an
// empty `assets` a temporary asset folder of its own that WriteAsset fills) with its own
// temporary data folder and a fixed seed; the game's statics are forgotten before and after.
// `setup` says how much of the game it registers. It plays by frames and taps.
class GameHarness {
 public:
  enum class Setup {
    kEngine,         // the engine alone, for tests that build their own objects
    kGame,           // also the game's component types and scenes
    kGameWithAudio,  // also the audio manager, made as the app makes it
  };

  explicit GameHarness(uint64_t seed = 1, std::filesystem::path assets = FC_ASSET_SOURCE_DIR,
                       Setup setup = Setup::kGameWithAudio);
  ~GameHarness();
  GameHarness(const GameHarness&) = delete;
  GameHarness& operator=(const GameHarness&) = delete;

  Engine& engine() const { return *engine_; }
  Scene& scene() const;  // the active scene
  const std::filesystem::path& dataDir() const { return dir_.path(); }
  const std::filesystem::path& assetDir() const { return assetDir_; }
  // Writes a file of the asset folder, making its folders (resources are loaded lazily, so
  // it may come after the engine).
  void WriteAsset(const std::string& relPath, const std::string& bytes) const;
  std::filesystem::path DataFile(const std::string& name) const { return dir_.path() / name; }
  void WriteData(const std::string& name, const std::string& bytes) const;
  std::string ReadData(const std::string& name) const;

  // Registers an empty scene and loads it now.
  Scene& LoadEmpty(const std::string& name = "Empty");
  // Loads a scene now and runs its first frame.
  void Load(const std::string& scene);
  // Frames of 1/60 s; the first ends the frame, so deferred destroys take effect.
  void Step(int frames = 1);
  // Steps until `done` or `maxFrames`; true when `done` held.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 6000);
  // Taps a world cell through the pointer (press this frame, release the next).
  void TapCell(Vec2 cell);
  // Taps the centre of a widget found by its object name through the pointer, as a finger
  // would (press this frame, release the next); false when there is no such widget.
  bool TapWidget(const std::string& name);
  // Clicks a button found by its object name; false when missing or not interactable.
  bool Click(const std::string& buttonName);

  GameObject* Find(const std::string& name) const;
  GameManager* gm() const;
  GameObject* player() const { return Find("Player"); }
  Vec3 PlayerPos() const;
  // Frames until the player's turn is back (input on, no walk): false when it never is.
  bool WaitIdle(int maxFrames = 6000);

  // Map tests: "Main" registered as BuildMapTestScene, in place of the full game screen.
  void UseMapTestScene();
  // Builds "Main" at once (a new builder builds the map inside this call).
  void LoadMain();
  // A new world save moved to world cell (x, y) at `difficulty`, then LoadMain().
  void LoadNewWorldAt(int x, int y, int difficulty);
  MainMapManager* Builder() const;
  GameManager* Manager() const;
  Tilemap* WallMap() const;

 private:
  TempDir dir_;
  std::unique_ptr<TempDir> ownAssets_;
  std::filesystem::path assetDir_;
  std::unique_ptr<Engine> engine_;
};

// The map tests' harness: the game registered, "Main" the map builder's skeleton.
class MapFixture : public GameHarness {
 public:
  explicit MapFixture(uint64_t seed = 1, std::filesystem::path assetRoot = FC_ASSET_SOURCE_DIR)
      : GameHarness(seed, std::move(assetRoot), Setup::kGame) {
    UseMapTestScene();
  }
};

// The scene of the grid probes and the path search: the engine alone, an empty scene with the
// wall tile map, and walls and actors put in by hand.
class WallMapScene {
 protected:
  WallMapScene();
  Scene& scene() { return h_.scene(); }
  // An actor as the probes see one: a Rigidbody2D and a unit BoxCollider2D on `layer`.
  BoxCollider2D* Actor(const std::string& name, const std::string& tag, Vec2 at, const char* layer = "Collider");
  void Wall(int x, int y) { walls_->SetTile({x, y, 0}, &wallTile_); }

  GameHarness h_{1, FC_ASSET_SOURCE_DIR, GameHarness::Setup::kEngine};
  RuleTile wallTile_;
  Tilemap* walls_ = nullptr;
};

}  // namespace fc::test
