/*
 * Sets the bottom menu's buttons and the static input flag to one state; a scene without that
 * panel still gets the flag, since only the button loop depends on it.
 */
#include "game/my_util_ui.h"

#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"

namespace fc {

void MyUtil::SetBaseInputValidity(bool valid) {
  if (GameObject* panel = Engine::Current().scenes.Find("BottomMenuPanel"))
    for (Button* b : panel->GetComponentsInChildren<Button>()) b->interactable = valid;
  GameManager::inputValidity = valid;
}

bool MyUtil::SwitchBaseInputValidity(bool inputValidity) {
  SetBaseInputValidity(!inputValidity);
  return !inputValidity;
}

}  // namespace fc
