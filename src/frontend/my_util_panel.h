#pragma once

namespace fc {

class GameObject;

// MyUtil's panel part (the toolkit's parts: world/my_util.h).
namespace MyUtil {

void SetAllButtonInteractableInPanel(GameObject* panel, bool isInteractable);

}  // namespace MyUtil

}  // namespace fc
