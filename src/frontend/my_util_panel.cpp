/*
 * Switches the buttons found under a panel on or off together, and does nothing without a panel.
 */
#include "frontend/my_util_panel.h"

#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"

namespace fc {

void MyUtil::SetAllButtonInteractableInPanel(GameObject* panel, bool isInteractable) {
  if (!panel) return;
  for (Button* b : panel->GetComponentsInChildren<Button>()) b->interactable = isInteractable;
}

}  // namespace fc
