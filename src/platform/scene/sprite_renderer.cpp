/*
 * Keeps an object's integer parameters and trigger counts and lets them change its look. Setting
 * the watched integer can swap the sprite of the renderer on the same object, and the chosen
 * trigger starts a flash that is counted down once per update. For templates, the parameters are
 * read once and kept in makers that fill in each new component.
 */
#include "platform/scene/sprite_renderer.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/motion.h"

namespace fc {

void Animator::SetInteger(const std::string& name, int value) {
  auto it = std::find_if(ints_.begin(), ints_.end(), [&](auto& p) { return p.first == name; });
  if (it != ints_.end())
    it->second = value;
  else
    ints_.emplace_back(name, value);
  if (name == spriteWhile.parameter) ApplySpriteWhile();
}

void Animator::ApplySpriteWhile() {
  auto* sr = gameObject()->GetComponent<SpriteRenderer>();
  if (!sr || spriteWhile.sprite.empty()) return;
  // The fallback differs from the wanted value, so an integer that was never set does not match:
  // for a value of 3 it reads as 4.
  const bool on = GetInteger(spriteWhile.parameter, spriteWhile.value + 1) == spriteWhile.value;
  // Acts only when the state flips. Without this, setting the same integer twice would save the
  // swapped-in sprite as the object's own.
  if (on == swapped_) return;
  if (on) ownSprite_ = sr->sprite;
  sr->sprite = on ? spriteWhile.sprite : ownSprite_;
  swapped_ = on;
}

int Animator::GetInteger(const std::string& name, int fallback) const {
  for (auto& [n, v] : ints_)
    if (n == name) return v;
  return fallback;
}

bool Animator::HasInteger(const std::string& name) const {
  return std::any_of(ints_.begin(), ints_.end(), [&](auto& p) { return p.first == name; });
}

void Animator::SetTrigger(const std::string& name) {
  // With less motion the flash is skipped: its end state is the sprite as it was.
  if (!flashTrigger.empty() && name == flashTrigger && !motion::Reduced()) {
    // A trigger during a flash starts the count again from the full length.
    flashLeft = flashFrames;
    if (Engine::HasCurrent()) Engine::Current().RequestFrame();
  }
  // The trigger is counted whether or not a flash began; its first use starts the count at 1.
  for (auto& [n, v] : triggers_)
    if (n == name) {
      ++v;
      return;
    }
  triggers_.emplace_back(name, 1);
}

int Animator::TriggerCount(const std::string& name) const {
  for (auto& [n, v] : triggers_)
    if (n == name) return v;
  return 0;
}

void Animator::Update() {
  if (flashLeft > 0) --flashLeft;
  // Asks for another frame only while some of the flash is left. From 18, the eighteenth update
  // reaches 0 and asks for none.
  if (flashLeft > 0) Engine::Current().RequestFrame();
}

void RegisterSpriteComponents(ComponentRegistry& reg) {
  using namespace TemplateParam;
  reg.RegisterPrepared("SpriteRenderer", [](const nlohmann::json& j) -> ComponentRegistry::Prepared {
    SpriteRenderer proto;
    proto.sprite = ReadString(j, "sprite");
    proto.sortingOrder = ReadInt(j, "order", 0);
    proto.size = ReadVec2(j, "size", {1, 1});
    proto.color = ReadColor(j, "color", Color{});
    return [sprite = proto.sprite, order = proto.sortingOrder, size = proto.size, color = proto.color](GameObject&) {
      auto c = std::make_unique<SpriteRenderer>();
      c->sprite = sprite;
      c->sortingOrder = order;
      c->size = size;
      c->color = color;
      return std::unique_ptr<Component>(std::move(c));
    };
  });
  reg.RegisterPrepared("Animator", [](const nlohmann::json& j) -> ComponentRegistry::Prepared {
    Animator::SpriteWhile swap;
    // Without a spriteWhile object the sprite stays empty, which ApplySpriteWhile takes as no
    // swap.
    if (auto it = j.find("spriteWhile"); it != j.end() && it->is_object()) {
      swap.parameter = ReadString(*it, "integer");
      swap.value = ReadInt(*it, "is", 0);
      swap.sprite = ReadString(*it, "sprite");
    }
    return [swap, flash = ReadString(j, "flashTrigger"), frames = ReadInt(j, "flashFrames", 18)](GameObject&) {
      auto c = std::make_unique<Animator>();
      c->spriteWhile = swap;
      c->flashTrigger = flash;
      c->flashFrames = frames;
      return std::unique_ptr<Component>(std::move(c));
    };
  });
}

}  // namespace fc
