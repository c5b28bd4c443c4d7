#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"
#include "world/my_util.h"

namespace fc {

bool MyUtil::SwitchBaseInputValidity(bool inputValidity) {
  const bool r = !inputValidity;
  if (GameObject* panel = Engine::Current().scenes.Find("BottomMenuPanel"))
    for (Button* b : panel->GetComponentsInChildren<Button>()) b->interactable = r;
  GameManager::inputValidity = r;
  return r;
}

void MyUtil::SetAllButtonInteractableInPanel(GameObject* panel, bool isInteractable) {
  if (!panel) return;
  for (Button* b : panel->GetComponentsInChildren<Button>()) b->interactable = isInteractable;
}

}  // namespace fc
