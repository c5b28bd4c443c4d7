#pragma once
#include <functional>
#include <string>
#include <vector>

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

  // The clipboard is a list of what was copied, for tests; with clipboardWorks false it
  // refuses, as a page without clipboard access does.
  void CopyText(const std::string& text, std::function<void(bool)> done) override {
    if (clipboardWorks) copied.push_back(text);
    if (done) done(clipboardWorks);
  }
  std::vector<std::string> copied;
  bool clipboardWorks = true;

  void Step(int frames = 1);
  // Steps until `done` holds or `maxFrames` have passed; true when `done` held.
  bool StepUntil(const std::function<bool()>& done, int maxFrames);

 private:
  Engine& engine_;
  RecorderAudioDevice audio_;
};

}  // namespace fc
