#include "game/refused_mark.h"

#include <algorithm>

#include "game/tap_feedback.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/motion.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace fc {

void RefusedMark::ShowOn(GameObject* button) {
  if (!button) return;
  Transform* found = button->transform.Find("RefusedMark");
  GameObject* o = found ? found->gameObject() : nullptr;
  const Vec2 size = button->transform.size;
  const float side = std::min(size.x, size.y) * 0.8f;
  if (!o) {
    o = button->scene()->CreateGameObject("RefusedMark", &button->transform);
    o->transform.size = {side, side};
    o->AddComponent<Image>()->sprite = "Sprites/Refused";
    o->AddComponent<RefusedMark>();
  }
  // At the button's right end, clear of its icon and caption.
  o->transform.localPosition = Vec3(std::max(0.0f, size.x / 2 - side / 2 - 16), 0, 0);
  o->SetActive(true);
  if (auto* image = o->GetComponent<Image>()) image->color = Color{1, 1, 1, 1};
  if (auto* mark = o->GetComponent<RefusedMark>()) mark->left = TapFeedback::kRefusedFrames;
  Engine::Current().RequestFrame();
}

void RefusedMark::Update() {
  if (left <= 0) return;
  --left;
  // With less motion it stays whole while it shows, then goes.
  if (auto* image = gameObject()->GetComponent<Image>())
    image->color.a = motion::Reduced() ? 1.0f : static_cast<float>(left) / TapFeedback::kRefusedFrames;
  if (left == 0) gameObject()->SetActive(false);
  // The fade counts frames: a window that sleeps would hold it half-faded.
  if (left > 0) Engine::Current().RequestFrame();
}

}  // namespace fc
