#include "game/lasting_wait.h"

#include <utility>

#include "platform/scene/time.h"

namespace fc {

void LastingWait::Begin(uint64_t change, std::function<void(Lasting::Fate)> done) {
  done_ = std::move(done);
  waiting_ = true;
  StartTask(Wait(change));
}

Task LastingWait::Wait(uint64_t change) {
  const double deadline = Time::unscaledTime() + kTimeoutSeconds;
  Lasting::Fate fate = Lasting::FateOf(change);
  while (fate == Lasting::Fate::kPending) {
    // A keeper that never answers must not hold the menu for ever.
    if (Time::unscaledTime() >= deadline) {
      fate = Lasting::Fate::kLost;
      break;
    }
    co_await NextFrame{};
    fate = Lasting::FateOf(change);
  }
  waiting_ = false;
  if (auto done = std::exchange(done_, nullptr)) done(fate);
}

}  // namespace fc
