#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine.h"
#include "platform/scene/scene.h"
#include "support/temp_dir.h"
#include "world/my_data.h"
#include "world/save_data.h"

namespace fc::test {

inline const std::filesystem::path kWorldFixtures = std::filesystem::path(FC_TEST_FIXTURE_DIR) / "world";

// A headless engine with its own data folder, a fixed seed and an empty active scene
// "World"; the settings and the world save are forgotten before and after.
class WorldEnv {
 public:
  explicit WorldEnv(std::filesystem::path assetRoot = FC_ASSET_SOURCE_DIR, uint64_t seed = 1)
      : engine_(EngineConfig{std::move(assetRoot), data_.path(), seed}) {
    Forget();
    engine_.scenes.Register("World", [](Scene&) {});
    engine_.scenes.LoadNow("World");
  }
  ~WorldEnv() {
    engine_.scenes.Shutdown();
    Forget();
  }
  WorldEnv(const WorldEnv&) = delete;
  WorldEnv& operator=(const WorldEnv&) = delete;

  static void Forget() {
    MyData::ResetInstance();
    SaveData::SetInstance(nullptr);
    SaveData::SetInstance(nullptr);  // also lets go of the retired one
  }

  Engine& engine() { return engine_; }
  Scene& scene() { return *engine_.scenes.active(); }
  const std::filesystem::path& dataDir() const { return data_.path(); }
  std::filesystem::path DataFile(const std::string& name) const { return data_.path() / name; }

  void WriteData(const std::string& name, const std::string& bytes) const {
    std::ofstream(DataFile(name), std::ios::binary) << bytes;
  }
  std::string ReadData(const std::string& name) const {
    std::ifstream in(DataFile(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Ends the frame: deferred destroys take effect.
  void EndFrame() { engine_.Step(1.0f / 60.0f); }

 private:
  TempDir data_;
  Engine engine_;
};

}  // namespace fc::test
