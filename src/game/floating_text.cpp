#include "game/floating_text.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/motion.h"
#include "platform/scene/scene.h"
#include "platform/scene/sprite_renderer.h"

namespace fc {

namespace {
constexpr int kOrder = 9;            // above the actors and every board mark
constexpr float kStartAbove = 0.3f;  // where a number starts, over the cell's centre
constexpr float kLine = 0.34f;       // a stacked number's step up
}  // namespace

FloatingText* FloatingText::Find() {
  GameObject* o = Engine::Current().scenes.Find("FloatingText");
  return o ? o->GetComponent<FloatingText>() : nullptr;
}

// Appended rather than "+" + text: g++ 12 warns falsely (-Wrestrict) on that form when optimising.
std::string FloatingText::Signed(int change) {
  std::string out(change < 0 ? "" : "+");
  return out.append(std::to_string(change));
}

void FloatingText::Show(Vec2 cell, const std::string& text, Color color) {
  if (!Engine::HasCurrent()) return;
  FloatingText* ft = Find();
  if (!ft) {
    Scene* scene = Engine::Current().scenes.active();
    if (!scene) return;
    ft = scene->CreateGameObject("FloatingText")->AddComponent<FloatingText>();
  }
  // Young numbers over the same cell: this one goes above them, not over them.
  int stacked = 0;
  for (const Float& f : ft->floats_)
    if (f.object.Get() && f.cell == cell && f.age < kFrames / 2) ++stacked;
  GameObject* o = ft->gameObject()->scene()->CreateGameObject("FloatingNumber", &ft->transform());
  auto* label = o->AddComponent<WorldText>();
  label->text = text;
  label->color = color;
  label->sortingOrder = kOrder;
  label->fontSize = 44;
  label->size = {1.2f, 0.45f};
  Float f{ObjectRef(o), cell, {cell.x, cell.y + kStartAbove + static_cast<float>(stacked) * kLine}, 0};
  ft->Place(f);
  ft->floats_.push_back(f);
  Engine::Current().RequestFrame();
}

void FloatingText::Place(Float& f) {
  GameObject* o = f.object.Get();
  if (!o) return;
  auto* label = o->GetComponent<WorldText>();
  // With less motion a number stands where it would have come to rest, fully there, for as
  // long as a rising one would show.
  const bool still = motion::Reduced();
  const float t = still ? 1.0f : static_cast<float>(f.age) / kFrames;
  const float eased = 1 - (1 - t) * (1 - t);
  o->transform.setPosition(Vec3(f.from.x, f.from.y + kRise * eased, 0));
  if (label) label->color.a = still || t < 0.5f ? 1.0f : std::max(0.0f, 1 - (t - 0.5f) * 2);
}

void FloatingText::Update() {
  for (Float& f : floats_) {
    ++f.age;
    if (f.age >= kFrames) {
      if (GameObject* o = f.object.Get()) o->scene()->Destroy(o);
    } else {
      Place(f);
    }
  }
  std::erase_if(floats_, [](const Float& f) { return f.age >= kFrames || !f.object.Get(); });
  // The numbers count frames: keep them coming while one shows.
  if (!floats_.empty()) Engine::Current().RequestFrame();
}

std::vector<FloatingText::Shown> FloatingText::Floating() const {
  std::vector<Shown> out;
  for (const Float& f : floats_)
    if (GameObject* o = f.object.Get())
      if (auto* label = o->GetComponent<WorldText>())
        out.push_back({label->text, o->transform.position().xy(), label->color.a});
  return out;
}

}  // namespace fc
