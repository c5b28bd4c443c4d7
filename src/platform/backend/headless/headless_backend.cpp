/*
 * Steps the engine by a fixed kStep; StepUntil asks done before each step and once more after the
 * last.
 */
#include "platform/backend/headless/headless_backend.h"

#include "platform/engine.h"

namespace fc {

void HeadlessBackend::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine_.Step(kStep);
}

bool HeadlessBackend::StepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    engine_.Step(kStep);
  }
  return done();
}

}  // namespace fc
