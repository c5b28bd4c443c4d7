#pragma once
#include <cstdint>

namespace fc {

// Frame clock of the running engine. The backend advances it once per frame.
class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float timeScale();
  static void setTimeScale(float s);
  static int64_t frameCount();
  static double time();          // game time, scaled
  static double unscaledTime();  // real time since start

  struct State {
    float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
    int64_t frameCount = 0;
    double time = 0, unscaledTime = 0;
    void Advance(float unscaledDt) {
      unscaledDeltaTime = unscaledDt;
      deltaTime = unscaledDt * timeScale;
      unscaledTime += unscaledDt;
      time += deltaTime;
      ++frameCount;
    }
    // Real seconds that passed without a frame (the window slept: nothing was due). Both
    // clocks move on, so waits keep their real length; no frame is counted.
    void Skip(double unscaledSeconds) {
      if (unscaledSeconds <= 0) return;
      unscaledTime += unscaledSeconds;
      time += unscaledSeconds * timeScale;
    }
  };
};

}  // namespace fc
