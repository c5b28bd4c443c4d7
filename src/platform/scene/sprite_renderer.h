#pragma once
#include <string>

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace fc {

// Draws one sprite centred on the object. Sorting: floor 0, tiles 1, items and landmarks 2,
// actors 3, weather row 4, markers above.
class SpriteRenderer : public Component {
 public:
  std::string sprite;   // resource path, e.g. "Sprites/Player"
  int sortingOrder = 0;
  Color color{};
  Vec2 size{1, 1};      // world units
  bool visible = true;
};

// Integer parameters and triggers that drive the look of an object: "Hp" 0 swaps in the
// dead sprite; the "Hurt" trigger flashes the sprite for a few frames.
class Animator : public Component {
 public:
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name, int fallback = 0) const;
  bool HasInteger(const std::string& name) const;
  void SetTrigger(const std::string& name);
  int TriggerCount(const std::string& name) const;
  void Update() override;

  std::string deadSprite;   // shown while "Hp" is 0
  int hurtFlashFrames = 18;
  int flashLeft = 0;        // frames of the hurt flash still to show

 private:
  std::vector<std::pair<std::string, int>> ints_;
  std::vector<std::pair<std::string, int>> triggers_;
};

}  // namespace fc
