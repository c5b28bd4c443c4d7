#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/ui/ui.h"

namespace fc {

class Scene;
class GameObject;
class Transform;

// Small builders for the scenes' widget trees. Positions and sizes are canvas units
// relative to the parent (origin at the centre, y up).
namespace widgets {

// The palette every screen shares.
inline constexpr Color kInk{0.96f, 0.93f, 0.86f, 1};      // light text on dark panels
inline constexpr Color kDarkInk{0.16f, 0.12f, 0.10f, 1};  // dark text on light buttons
inline constexpr Color kDim{0, 0, 0, 0.55f};              // modal backdrop
inline constexpr Color kAccent{0.98f, 0.78f, 0.35f, 1};
// The least a press target measures each way: 48 dp on a 360 dp wide phone.
inline constexpr float kTouch = 150;

// With the board beside (a landscape window), no button is shorter than this: 44 points
// on a phone on its side.
inline constexpr float kBesideButtonHeight = 170;

GameObject* MakeCanvas(Scene& s, const std::string& name);
// Keeps `o` to a side of a canvas that grows (see Anchor); returns `o`.
GameObject* Keep(GameObject* o, Vec2 edge, float landscapeSide = 0);
// Where `o` stands (local position, unless it keeps to a column) and its size (when given)
// while the board is beside; returns `o`.
GameObject* Beside(GameObject* o, std::optional<Vec2> pos, Vec2 size = {});
// Keeps `o` (a child of the canvas) on a world point while the board is beside; returns `o`.
GameObject* Pin(GameObject* o, Vec2 world);

// The world cells a screen is built round, told to the layout for as long as the screen lasts.
class BoardFrame : public Component {
 public:
  void Set(const ScreenLayout::Board& board);
  void OnDestroy() override;
};
// The board of the game's map: its columns, its rows and the weather row above them.
BoardFrame* MakeBoardFrame(Scene& s, const ScreenLayout::Board& board);

// A world picture repeated over the whole canvas, however it grows: the ground behind a
// screen. Copies of the picture at its own size are laid out from the centre outwards.
class CanvasFill : public Component {
 public:
  std::string sprite;
  Vec2 tileSize{1080, 2160};  // canvas units
  int order = -10;
  void Update() override;
  void Fill();

 private:
  Vec2 filledFor_{-1, -1};
};
// Adds a CanvasFill object behind everything.
CanvasFill* MakeGround(Scene& s, const std::string& name, const std::string& sprite);
GameObject* MakeNode(Scene& s, Transform* parent, const std::string& name, Vec2 pos, Vec2 size);
// A framed panel; `modal` makes it swallow presses so nothing behind it is tapped.
GameObject* MakePanel(Scene& s, Transform* parent, const std::string& name, Vec2 pos, Vec2 size,
                      bool modal = true, const std::string& sprite = "UI/Panel");
// A full-screen dim layer that blocks the game behind a question.
GameObject* MakeBackdrop(Scene& s, Transform* parent, const std::string& name);
GameObject* MakePicture(Scene& s, Transform* parent, const std::string& name, const std::string& sprite, Vec2 pos,
                        Vec2 size);
Text* MakeLabel(Scene& s, Transform* parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
                int fontSize, Color color = kInk, Text::Align align = Text::Align::Center);
// The menu's art behind the canvas and its title: the picture, with the game's name set under it.
void MakeTitleArt(Scene& s, Transform* root);
// A framed button with an optional icon on the left of its caption.
Button* MakeButton(Scene& s, Transform* parent, const std::string& name, const std::string& caption, Vec2 pos,
                   Vec2 size, std::function<void()> onClick, const std::string& icon = "", int fontSize = 52);
Slider* MakeSlider(Scene& s, Transform* parent, const std::string& name, Vec2 pos, Vec2 size, float value,
                   std::function<void(float)> onChange);
// A question over a dim layer: its text and two answers, the first taken by Enter, the second
// by Escape. Returns the backdrop (shown and hidden as one); the text is `<name>Text`.
struct Question {
  GameObject* root = nullptr;
  Text* text = nullptr;
};
Question MakeQuestion(Scene& s, Transform* parent, const std::string& name, const std::string& text,
                      const std::string& yesName, const std::string& yes, std::function<void()> onYes,
                      const std::string& noName, const std::string& no, std::function<void()> onNo,
                      const std::string& yesIcon = "", const std::string& noIcon = "UI/IconBack");
Toggle* MakeToggle(Scene& s, Transform* parent, const std::string& name, Vec2 pos, Vec2 size, bool on,
                   std::function<void(bool)> onChange);

}  // namespace widgets
}  // namespace fc
