#pragma once
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace fc {

// Numbers that rise over a cell and fade: what a blow took, what a pick-up gave. Pure looks:
// nothing in the game reads them. Anyone may call Show; the holder object "FloatingText" is
// made in the active scene on first use and goes with it.
class FloatingText : public Component {
 public:
  static FloatingText* Find();
  // Floats `text` over world cell `cell`. Numbers started over one cell while others still
  // rise there stack above them.
  static void Show(Vec2 cell, const std::string& text, Color color);
  // A change as the player reads it: "-34", "+30", "+0".
  static std::string Signed(int change);

  void Update() override;

  // What floats now, oldest first (for tests and the screenshots).
  struct Shown {
    std::string text;
    Vec2 position;
    float alpha;
  };
  std::vector<Shown> Floating() const;

  // How long one number shows: under the enemies' half second between blows, so a window
  // between them may still sleep.
  static constexpr int kFrames = 27;
  static constexpr float kRise = 0.45f;  // cells it rises over that time
  static constexpr Color kHurt{1.0f, 0.42f, 0.38f, 1};
  static constexpr Color kHp{1.0f, 0.55f, 0.6f, 1};
  static constexpr Color kFood{1.0f, 0.78f, 0.36f, 1};
  static constexpr Color kAction{0.5f, 0.8f, 1.0f, 1};

 private:
  struct Float {
    ObjectRef object;
    Vec2 cell;
    Vec2 from;
    int age = 0;
  };
  void Place(Float& f);
  std::vector<Float> floats_;
};

}  // namespace fc
