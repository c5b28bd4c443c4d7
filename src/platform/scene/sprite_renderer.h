#pragma once
#include <string>

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace fc {

class ComponentRegistry;

// Draws one sprite centred on the object. Sorting: floor 0, tiles 1, items and landmarks 2,
// actors 3, weather row 4, markers above.
class SpriteRenderer : public Component {
 public:
  std::string sprite;   // resource path, e.g. "Sprites/Player"
  int sortingOrder = 0;
  Color color{};
  Vec2 size{1, 1};      // world units
  bool visible = true;
  // A plain box of `color` in place of a picture (bars and gauges drawn in code).
  bool solid = false;
};

// A short label on the board, centred on its object and drawn with the sprites in sorting
// order: the numbers that belong to a cell rather than to the screen.
class WorldText : public Component {
 public:
  std::string text;  // UTF-8
  int sortingOrder = 0;
  Color color{1, 1, 1, 1};
  int fontSize = 36;    // canvas units (a cell is 128)
  Vec2 size{1, 0.4f};   // the text's box, world units
  bool bold = true;
  bool outline = true;
};

// Integer parameters and triggers that drive the look of an object: an integer may swap in
// another sprite (spriteWhile); one trigger, named by the game's data, flashes the sprite for
// a few frames.
class Animator : public Component {
 public:
  // While the integer `parameter` is `value`, the object's SpriteRenderer shows `sprite` in
  // place of its own; the game names all three in its data.
  struct SpriteWhile {
    std::string parameter;
    int value = 0;
    std::string sprite;
  };

  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name, int fallback = 0) const;
  bool HasInteger(const std::string& name) const;
  void SetTrigger(const std::string& name);
  int TriggerCount(const std::string& name) const;
  void Update() override;

  SpriteWhile spriteWhile;
  std::string flashTrigger;  // the trigger that flashes the sprite; none when empty
  int flashFrames = 18;
  int flashLeft = 0;         // frames of the flash still to show

 private:
  void ApplySpriteWhile();

  std::vector<std::pair<std::string, int>> ints_;
  std::vector<std::pair<std::string, int>> triggers_;
  std::string ownSprite_;  // the SpriteRenderer's sprite while spriteWhile's is shown
  bool swapped_ = false;
};

// "SpriteRenderer" and "Animator" for object templates, with their parameters.
void RegisterSpriteComponents(ComponentRegistry& reg);

}  // namespace fc
