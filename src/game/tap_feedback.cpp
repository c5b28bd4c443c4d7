#include "game/tap_feedback.h"

#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/sprite_renderer.h"

namespace fc {

TapFeedback* TapFeedback::Find() {
  GameObject* o = Engine::Current().scenes.Find("TapFeedback");
  return o ? o->GetComponent<TapFeedback>() : nullptr;
}

GameObject* TapFeedback::Marker(ObjectRef& ref, const char* sprite, int order) {
  if (GameObject* o = ref.Get()) return o;
  GameObject* o = gameObject()->scene()->CreateGameObject(sprite, &transform());
  auto* r = o->AddComponent<SpriteRenderer>();
  r->sprite = sprite;
  r->sortingOrder = order;
  ref = ObjectRef(o);
  return o;
}

void TapFeedback::ShowTap(Vec2 cell) {
  GameObject* o = Marker(tap_, "Sprites/TapMarker", 6);
  o->transform.setPosition(Vec3(cell));
  o->SetActive(true);
  tapLeft_ = kTapFrames;
  Engine::Current().RequestFrame();
}

void TapFeedback::ShowPath(const std::vector<Vec2>& path) {
  ClearPath();
  // The first cell is where the walk starts: no dot under the player's feet.
  for (size_t i = 1; i < path.size(); ++i) {
    ObjectRef ref;
    GameObject* o = Marker(ref, "Sprites/PathDot", 5);
    o->transform.setPosition(Vec3(path[i]));
    dots_.push_back(ref);
  }
}

void TapFeedback::ClearPath() {
  for (ObjectRef& r : dots_)
    if (GameObject* o = r.Get()) o->scene()->Destroy(o);
  dots_.clear();
}

void TapFeedback::ShowRefused(Vec2 cell) {
  GameObject* o = Marker(refused_, "Sprites/Refused", 7);
  o->transform.setPosition(Vec3(cell));
  o->SetActive(true);
  refusedLeft_ = kRefusedFrames;
  Engine::Current().RequestFrame();
}

void TapFeedback::Update() {
  if (tapLeft_ > 0 && --tapLeft_ == 0)
    if (GameObject* o = tap_.Get()) o->SetActive(false);
  if (refusedLeft_ > 0) {
    --refusedLeft_;
    if (GameObject* o = refused_.Get()) {
      if (auto* r = o->GetComponent<SpriteRenderer>()) r->color.a = static_cast<float>(refusedLeft_) / kRefusedFrames;
      if (refusedLeft_ == 0) o->SetActive(false);
    }
  }
  // The marks count frames: keep them coming while one shows.
  if (tapLeft_ > 0 || refusedLeft_ > 0) Engine::Current().RequestFrame();
}

}  // namespace fc
