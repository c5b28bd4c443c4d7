#pragma once
#include <functional>

namespace fc {

class Engine;

// No window: steps the engine at a fixed 1/60 s without sleeping.
class HeadlessBackend {
 public:
  static constexpr float kStep = 1.0f / 60.0f;
  explicit HeadlessBackend(Engine& engine) : engine_(engine) {}
  void Step(int frames = 1);
  // Steps until `done` holds or `maxFrames` have passed; true when `done` held.
  bool StepUntil(const std::function<bool()>& done, int maxFrames);

 private:
  Engine& engine_;
};

}  // namespace fc
