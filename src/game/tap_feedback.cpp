/*
 * Draws short-lived and standing marks over the board as scene objects, made on demand through one
 * helper. The tap, refusal and cursor marks each keep one object that is hidden and shown again,
 * while path dots and preview parts are made anew and destroyed when cleared. Update counts the
 * tap and refusal marks down in frames, so each call that starts one also requests a frame to get
 * the count going. The path and the preview have no countdown and stay until they are cleared or
 * replaced.
 */
#include "game/tap_feedback.h"

#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/ui/ui.h"

namespace fc {

// Gives null when the scene has no such object or the object lacks this component, so callers have
// to check.
TapFeedback* TapFeedback::Find() {
  GameObject* o = Engine::Current().scenes.Find("TapFeedback");
  return o ? o->GetComponent<TapFeedback>() : nullptr;
}

// A live `ref` is returned as it is, and sprite, order and name count only when the object is
// made. Passing an empty `ref` therefore forces a new object, which is how dots and preview marks
// get one each.
GameObject* TapFeedback::Marker(ObjectRef& ref, const char* sprite, int order, const char* name) {
  if (GameObject* o = ref.Get()) return o;
  GameObject* o = gameObject()->scene()->CreateGameObject(name ? name : sprite, &transform());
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

// Replaces the dots of the last path; an empty or one-cell path only clears them.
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
  // An object that is already gone gives null here and is skipped.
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
  // The first test stops the count at zero, so the marker is hidden once, on the 24th update after
  // a tap, and a new tap restarts the count.
  if (tapLeft_ > 0 && --tapLeft_ == 0)
    if (GameObject* o = tap_.Get()) o->SetActive(false);
  if (refusedLeft_ > 0) {
    --refusedLeft_;
    if (GameObject* o = refused_.Get()) {
      // The cast keeps this from being an integer division: with 15 of 30 frames left the alpha is
      // 0.5, not 0.
      if (auto* r = o->GetComponent<SpriteRenderer>()) r->color.a = static_cast<float>(refusedLeft_) / kRefusedFrames;
      if (refusedLeft_ == 0) o->SetActive(false);
    }
  }
  // The marks count frames: keep them coming while one shows.
  if (tapLeft_ > 0 || refusedLeft_ > 0) Engine::Current().RequestFrame();
}

namespace {
const Color kCovered{1, 1, 1, 1};
const Color kBeyond{0.55f, 0.55f, 0.6f, 0.55f};  // the part the action does not reach
const Color kStop{1, 0.55f, 0.2f, 1};
const Color kCostInk{1, 0.93f, 0.6f, 1};
const Color kGainInk{0.6f, 1, 0.6f, 1};
const Color kCursorTint{0.55f, 0.9f, 1, 1};
}  // namespace

GameObject* TapFeedback::Label(const char* name, Vec2 cell, float lift, const std::string& text, Color color) {
  GameObject* canvas = Engine::Current().scenes.Find("Canvas");
  if (!canvas) return nullptr;
  // Through the camera, so the label sits on its cell however the board is laid out.
  const Input& in = Engine::Current().input;
  // `lift` is added in world units before the projection, so it scales with the board: a stop at y
  // 2 with lift 0.62 is labelled at y 2.62.
  const Vec2 at = in.layout.ScreenToCanvas(Camera::WorldToScreenPoint(Vec3(cell.x, cell.y + lift, 0)));
  GameObject* o = gameObject()->scene()->CreateGameObject(name, &canvas->transform);
  o->transform.localPosition = Vec3(at);
  o->transform.size = {300, 64};
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = 48;
  t->color = color;
  t->bold = true;
  t->outline = true;
  return o;
}

void TapFeedback::ShowPreview(const PreviewLook& look) {
  ClearPreview();
  ClearPath();
  auto dot = [&](Vec2 cell, const char* name, Color tint) {
    ObjectRef ref;
    GameObject* o = Marker(ref, "Sprites/PathDot", 5, name);
    o->transform.setPosition(Vec3(cell));
    if (auto* r = o->GetComponent<SpriteRenderer>()) r->color = tint;
    previewMarks_.push_back(ref);
  };
  for (Vec2 c : look.covered) dot(c, "PreviewCovered", kCovered);
  for (Vec2 c : look.rest) dot(c, "PreviewBeyond", kBeyond);
  // A separate object from the tap marker, though it shares the sprite, so the tint below stays
  // off the tap marker.
  ObjectRef stop;
  GameObject* s = Marker(stop, "Sprites/TapMarker", 6, "PreviewStop");
  s->transform.setPosition(Vec3(look.stop));
  if (auto* r = s->GetComponent<SpriteRenderer>()) r->color = kStop;
  previewMarks_.push_back(stop);
  // Without a canvas there is no label, and the preview shows its marks alone.
  if (GameObject* cost = Label("PreviewCost", look.stop, 0.62f, look.cost, kCostInk)) previewMarks_.emplace_back(cost);
  for (const auto& [cell, text] : look.gains)
    if (GameObject* g = Label("PreviewGain", cell, 0.45f, text, kGainInk)) previewMarks_.emplace_back(g);
  Engine::Current().RequestFrame();
}

void TapFeedback::ClearPreview() {
  if (previewMarks_.empty()) return;
  // Labels hang under the canvas, not under this object, so they are destroyed through their
  // references like the dots.
  for (ObjectRef& r : previewMarks_)
    if (GameObject* o = r.Get()) o->scene()->Destroy(o);
  previewMarks_.clear();
  Engine::Current().RequestFrame();
}

void TapFeedback::ShowCursor(Vec2 cell) {
  GameObject* o = Marker(cursor_, "Sprites/TapMarker", 8, "BoardCursor");
  // A cursor already showing on this cell asks for no new frame, so repeated calls cost no redraw.
  if (o->activeSelf() && o->transform.position() == Vec3(cell)) return;
  o->transform.setPosition(Vec3(cell));
  if (auto* r = o->GetComponent<SpriteRenderer>()) r->color = kCursorTint;
  o->SetActive(true);
  Engine::Current().RequestFrame();
}

void TapFeedback::HideCursor() {
  GameObject* o = cursor_.Get();
  if (!o || !o->activeSelf()) return;
  o->SetActive(false);
  Engine::Current().RequestFrame();
}

}  // namespace fc
