#pragma once
#include <cstdint>
#include <filesystem>

#include "platform/engine.h"
#include "platform/scene/scene.h"
#include "support/game_harness.h"
#include "world/my_data.h"
#include "world/save_data.h"

namespace fc::test {

inline const std::filesystem::path kWorldFixtures = std::filesystem::path(FC_TEST_FIXTURE_DIR) / "world";

// The engine alone (no game registered) with an empty active scene "World".
class WorldEnv : public GameHarness {
 public:
  explicit WorldEnv(std::filesystem::path assetRoot = FC_ASSET_SOURCE_DIR, uint64_t seed = 1)
      : GameHarness(seed, std::move(assetRoot), Setup::kEngine) {
    LoadEmpty("World");
  }
  // Ends the frame: deferred destroys take effect.
  void EndFrame() { Step(); }
};

}  // namespace fc::test
