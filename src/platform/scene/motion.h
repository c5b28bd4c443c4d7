#pragma once

namespace fc::motion {

// Whether decoration should jump to its end state: floating numbers, fades, flashes, press
// shading. Two voices ask for it, the player's setting and the system's (the page's
// prefers-reduced-motion); either is enough. Never read this for a wait the rules depend on:
// walks, removals and the enemies' waits keep their time whatever it says.
bool Reduced();
// The player's choice in 设置, kept in the preference store under kPreferenceKey, so it lasts
// across runs.
void SetChosen(bool on);
bool Chosen();
// What the system or the page prefers; the browser backend sets it at start and on change.
// Not kept: the system says it again each run.
void SetSystem(bool on);
bool System();

inline constexpr const char* kPreferenceKey = "reduceMotion";

}  // namespace fc::motion
