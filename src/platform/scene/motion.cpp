#include "platform/scene/motion.h"

#include "platform/engine.h"
#include "platform/storage/storage.h"

namespace fc::motion {

namespace {
bool system = false;

void Changed(bool was) {
  // Whatever is fading now may settle at once: give it a frame to do so.
  if (was != Reduced() && Engine::HasCurrent()) Engine::Current().RequestFrame();
}
}  // namespace

bool Chosen() { return Engine::HasCurrent() && Engine::Current().prefs.Has(kPreferenceKey); }
bool Reduced() { return system || Chosen(); }
bool System() { return system; }

void SetChosen(bool on) {
  if (!Engine::HasCurrent() || on == Chosen()) return;
  const bool was = Reduced();
  if (on) Engine::Current().prefs.Set(kPreferenceKey, "on");
  else Engine::Current().prefs.Delete(kPreferenceKey);
  Changed(was);
}

void SetSystem(bool on) {
  if (on == system) return;  // and the preference store is not read for nothing
  const bool was = Reduced();
  system = on;
  Changed(was);
}

}  // namespace fc::motion
