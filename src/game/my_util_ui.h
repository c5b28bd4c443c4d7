#pragma once

namespace fc {

// MyUtil's input switch (the toolkit's parts: world/my_util.h).
namespace MyUtil {

// Sets GameManager::inputValidity and the buttons under "BottomMenuPanel" together: on, the
// player may act and the bottom buttons work; off, neither. Set, never flipped: a caller says
// which it means, so a switch that did not pair up cannot leave input the wrong way round.
void SetBaseInputValidity(bool valid);
// The switch as the rules name it: given the state input is in, turns it the other way and
// returns the new state. The game's own callers use SetBaseInputValidity, which says which way.
bool SwitchBaseInputValidity(bool inputValidity);

}  // namespace MyUtil

}  // namespace fc
