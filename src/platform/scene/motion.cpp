#include "platform/scene/motion.h"

#include "platform/engine.h"

namespace fc::motion {

namespace {
bool chosen = false;
bool system = false;

void Changed(bool was) {
  // Whatever is fading now may settle at once: give it a frame to do so.
  if (was != Reduced() && Engine::HasCurrent()) Engine::Current().RequestFrame();
}
}  // namespace

bool Reduced() { return chosen || system; }
bool Chosen() { return chosen; }
bool System() { return system; }

void SetChosen(bool on) {
  const bool was = Reduced();
  chosen = on;
  Changed(was);
}

void SetSystem(bool on) {
  const bool was = Reduced();
  system = on;
  Changed(was);
}

}  // namespace fc::motion
