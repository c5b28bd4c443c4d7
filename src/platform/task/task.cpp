/*
 * Awaiting a wait stores its kind and end point in the coroutine's promise; the holder of the Task
 * later has Due or SecondsUntilDue compare that with the clocks it passes in.
 */
#include "platform/task/task.h"

#include <algorithm>
#include <limits>

#include "platform/scene/time.h"

namespace fc {

namespace {
// Sums of 1/60 steps drift by a few ulps; a wait of 0.5 s must end on frame 30, not 31.
constexpr double kTimeEpsilon = 1e-6;
}

bool Task::Due(int64_t frame, double gameTime, double realTime) const {
  if (Done()) return false;
  const auto& p = h_.promise();
  switch (p.wait) {
    // No wait has been stored yet, so the task can run at once.
    case promise_type::Wait::None: return true;
    case promise_type::Wait::Frame: return frame >= p.resumeFrame;
    case promise_type::Wait::GameTime: return gameTime + kTimeEpsilon >= p.resumeTime;
    case promise_type::Wait::RealTime: return realTime + kTimeEpsilon >= p.resumeTime;
  }
  return true;
}

double Task::SecondsUntilDue(double gameTime, double realTime, float timeScale) const {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  if (Done()) return kNever;
  const auto& p = h_.promise();
  switch (p.wait) {
    case promise_type::Wait::None:
    case promise_type::Wait::Frame: return 0;
    case promise_type::Wait::GameTime:
      // Dividing by the scale turns game seconds into real ones: 1 second left at scale 0.5 gives
      // about 2. A scale of 0 must not reach the division.
      return timeScale > 0 ? std::max(0.0, (p.resumeTime - kTimeEpsilon - gameTime) / timeScale) : kNever;
    case promise_type::Wait::RealTime: return std::max(0.0, p.resumeTime - kTimeEpsilon - realTime);
  }
  return 0;
}

void NextFrame::await_suspend(Task::Handle h) const noexcept {
  h.promise().wait = Task::promise_type::Wait::Frame;
  h.promise().resumeFrame = Time::frameCount() + 1;
}

void WaitSeconds::await_suspend(Task::Handle h) const noexcept {
  h.promise().wait = Task::promise_type::Wait::GameTime;
  // Counted from the moment of suspension, so a late resume is not made up for by the next wait.
  h.promise().resumeTime = Time::time() + seconds;
}

void WaitSecondsRealtime::await_suspend(Task::Handle h) const noexcept {
  h.promise().wait = Task::promise_type::Wait::RealTime;
  h.promise().resumeTime = Time::unscaledTime() + seconds;
}

}  // namespace fc
