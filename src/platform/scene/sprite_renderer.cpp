#include "platform/scene/sprite_renderer.h"

#include <algorithm>

#include "platform/engine.h"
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
  const bool on = GetInteger(spriteWhile.parameter, spriteWhile.value + 1) == spriteWhile.value;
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
    flashLeft = flashFrames;
    if (Engine::HasCurrent()) Engine::Current().RequestFrame();
  }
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
  if (flashLeft > 0) Engine::Current().RequestFrame();
}

}  // namespace fc
