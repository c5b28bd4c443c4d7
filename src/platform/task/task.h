#pragma once
#include "platform/core/coroutine.h"
#include <cstdint>
#include <exception>
#include <utility>

namespace fc {

// A stepwise task: a coroutine owned by one component. The first step runs inside
// Component::StartTask; later steps resume on the frame or the game time named by the
// awaited wait. Destroying the Task destroys the frame, so it never resumes into a dead owner.
class Task {
 public:
  struct promise_type {
    enum class Wait { None, Frame, GameTime, RealTime };
    Wait wait = Wait::None;
    int64_t resumeFrame = 0;
    double resumeTime = 0;

    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  bool Valid() const { return static_cast<bool>(h_); }
  bool Done() const { return !h_ || h_.done(); }
  // True when the wait it is suspended on has run out.
  bool Due(int64_t frame, double gameTime, double realTime) const;
  // Real seconds until it is due: 0 for a frame wait, infinity when it never will be
  // (done, or a game-time wait while time stands still).
  double SecondsUntilDue(double gameTime, double realTime, float timeScale) const;
  void Resume() {
    if (h_ && !h_.done()) h_.resume();
  }
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }

 private:
  Handle h_;
};

// Wait until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Wait for seconds of game time (scaled by Time::timeScale; pauses with it).
struct WaitSeconds {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Wait for seconds of real time, whatever the time scale.
struct WaitSecondsRealtime {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace fc
