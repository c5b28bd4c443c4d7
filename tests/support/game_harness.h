#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "support/temp_dir.h"

namespace fc {
class Engine;
class GameObject;
class GameManager;
class Button;
}  // namespace fc

namespace fc::test {

// Boots the engine headless with the shipped assets (or a fixture folder), the game's scenes
// and components, a fixed seed and a temporary data folder; plays by frames and taps.
class GameHarness {
 public:
  explicit GameHarness(uint64_t seed = 1, const std::string& assets = FC_ASSET_SOURCE_DIR);
  ~GameHarness();

  Engine& engine() { return *engine_; }
  const std::filesystem::path& dataDir() const { return dir_.path(); }

  // Loads a scene now and runs its first frame.
  void Load(const std::string& scene);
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

 private:
  TempDir dir_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace fc::test
