#pragma once
#include <cstdint>
#include <functional>

#include "platform/scene/component.h"
#include "platform/storage/lasting.h"
#include "platform/task/task.h"

namespace fc {

// Waits frame by frame for the fate of one change to the data folder, then hands it on: kept
// or lost, and lost when no answer came within kTimeoutSeconds of real time. One wait at a
// time; it has its own tasks, so a tip's fade on the same object never ends it.
class LastingWait : public Component {
 public:
  static constexpr float kTimeoutSeconds = 5;

  // `done` runs once, from a later frame (or at once when the fate is already known).
  void Begin(uint64_t change, std::function<void(Lasting::Fate)> done);
  bool Waiting() const { return waiting_; }

 private:
  Task Wait(uint64_t change);
  std::function<void(Lasting::Fate)> done_;
  bool waiting_ = false;
};

}  // namespace fc
