#pragma once
// How a window loop that sleeps while nothing is due turns real time into frame time.
// No SDL here, so the rules are tested headless.
#include <algorithm>
#include <cmath>

namespace fc {

struct FrameClock {
  static constexpr double kMaxStep = 0.1;       // a longer stall (a drag of the window) is not game time
  static constexpr double kFrame = 1.0 / 60;    // the frame the loop paces to
  static constexpr double kTooFast = 0.014;     // presents closer than this did not wait for vsync

  struct Timing {
    double skip = 0;  // real seconds to pass on the clocks without a frame (the sleep)
    float dt = 0;     // the frame's own step
  };

  // `elapsed`: real seconds since the last frame. `slept`: the loop waited because nothing
  // was due, meaning to wait `planned` seconds at most (infinity: until an event). Across a
  // sleep the clocks move by the real time, so timed waits keep their length, and the frame
  // that wakes gets an ordinary step, so nothing jumps. Beyond what was planned, only
  // kMaxStep more counts, as for any stall.
  static Timing ForFrame(double elapsed, bool slept, double planned) {
    elapsed = std::max(0.0, elapsed);
    if (!slept) return {0, static_cast<float>(std::min(elapsed, kMaxStep))};
    const double counted = std::isinf(planned) ? elapsed : std::min(elapsed, std::max(0.0, planned) + kMaxStep);
    const double dt = std::min(counted, kFrame);
    return {counted - dt, static_cast<float>(dt)};
  }

  // Milliseconds to wait for an event before `seconds` have passed; -1 waits for ever.
  // Rounded up, so the wake is never before what is due.
  static int WaitMs(double seconds) {
    if (std::isinf(seconds)) return -1;
    return static_cast<int>(std::ceil(std::clamp(seconds, 0.0, 1e6) * 1000));
  }
};

}  // namespace fc
