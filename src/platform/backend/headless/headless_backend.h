#pragma once
#include <functional>

#include "platform/audio/audio.h"
#include "platform/backend/backend.h"

namespace fc {

class Engine;

// No window: draws nothing, records the sounds (for tests), and its loop steps the engine at
// a fixed 1/60 s without sleeping. Every engine starts with one installed.
class HeadlessBackend final : public Backend {
 public:
  static constexpr float kStep = 1.0f / 60.0f;
  explicit HeadlessBackend(Engine& engine) : engine_(engine) {}
  void Draw(Engine&) override {}
  IAudioDevice& Audio() override { return audio_; }

  void Step(int frames = 1);
  // Steps until `done` holds or `maxFrames` have passed; true when `done` held.
  bool StepUntil(const std::function<bool()>& done, int maxFrames);

 private:
  Engine& engine_;
  RecorderAudioDevice audio_;
};

}  // namespace fc
