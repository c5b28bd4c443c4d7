#include "game/my_util_ui.h"

#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"

namespace fc {

bool MyUtil::SwitchBaseInputValidity(bool inputValidity) {
  const bool r = !inputValidity;
  if (GameObject* panel = Engine::Current().scenes.Find("BottomMenuPanel"))
    for (Button* b : panel->GetComponentsInChildren<Button>()) b->interactable = r;
  GameManager::inputValidity = r;
  return r;
}

}  // namespace fc
