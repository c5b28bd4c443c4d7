/*
 * Builds the scenes' widgets from code: each maker creates a node under a parent, adds and sets
 * its components, and returns the part a caller is likely to adjust. Positions and sizes are in
 * canvas units, while ground tiles are converted to world units. Screen-dependent placement goes
 * through an Anchor, whose fields are set first and then put into effect by Apply. The board frame
 * and the ground both work through the engine's shared input layout, one writing the board, the
 * other reading the span it has to cover.
 */
#include "scenes/widgets.h"

#include <cmath>
#include <vector>

#include "frontend/audio_manager.h"
#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace fc::widgets {

// The size is the portrait reference; the stretching anchor then fits the canvas to the screen.
// Applying it here means children are added to a canvas already laid out.
GameObject* MakeCanvas(Scene& s, const std::string& name) {
  GameObject* o = s.CreateGameObject(name);
  o->AddComponent<Canvas>();
  o->transform.size = {1080, 2160};
  o->AddComponent<Anchor>()->stretch = true;
  o->GetComponent<Anchor>()->Apply();
  return o;
}

namespace {
// Reuses an anchor already there, so Keep, Beside and Pin can be combined on one object, each
// changing only its own fields, and what MakeButton set on a low button survives.
Anchor* AnchorOf(GameObject* o) {
  auto* a = o->GetComponent<Anchor>();
  return a ? a : o->AddComponent<Anchor>();
}
}  // namespace

GameObject* Keep(GameObject* o, Vec2 edge, float landscapeSide) {
  Anchor* a = AnchorOf(o);
  a->edge = edge;
  a->landscapeSide = landscapeSide;
  a->Apply();
  return o;
}

// An empty pos clears any earlier beside position, but a zero size leaves besideSize as it was,
// such as the taller one MakeButton gives low buttons.
GameObject* Beside(GameObject* o, std::optional<Vec2> pos, Vec2 size) {
  Anchor* a = AnchorOf(o);
  a->besidePos = pos;
  if (size != Vec2{}) a->besideSize = size;
  a->Apply();
  return o;
}

GameObject* Pin(GameObject* o, Vec2 world) {
  Anchor* a = AnchorOf(o);
  a->pinWorld = world;
  a->Apply();
  return o;
}

void BoardFrame::Set(const ScreenLayout::Board& board) { Engine::Current().input.layout.board = board; }
// The layout belongs to the engine, not the scene, so the board would otherwise stay set after
// this object is gone.
void BoardFrame::OnDestroy() { Engine::Current().input.layout.board.reset(); }

BoardFrame* MakeBoardFrame(Scene& s, const ScreenLayout::Board& board) {
  auto* f = s.CreateGameObject("BoardFrame")->AddComponent<BoardFrame>();
  f->Set(board);
  return f;
}

// Checks the span each frame, which catches a resized window as well as a board set or cleared,
// and rebuilds the tiles only when it differs from the last one filled.
void CanvasFill::Update() {
  if (Engine::Current().input.layout.WorldSpan() != filledFor_) Fill();
}

void CanvasFill::Fill() {
  // The world the window shows: the canvas, or more round a board that fills the height.
  const Vec2 c = Engine::Current().input.layout.WorldSpan();
  // Remembered so that Update stays idle until the span changes again.
  filledFor_ = c;
  // An odd count each way, so one copy sits in the middle as on the reference canvas.
  auto count = [](float canvas, float tile) {
    // Rounds up to cover the span, then up to odd: a span of 2.5 tiles gives 3, and one of 3.5
    // gives 4 and so 5.
    int n = static_cast<int>(std::ceil(canvas / tile));
    return n % 2 ? n : n + 1;
  };
  const int nx = count(c.x, tileSize.x), ny = count(c.y, tileSize.y);
  // Walks a copy of the child list, so destroying tiles can't disturb the loop. Everything under
  // this object goes, so nothing but tiles should be parented here.
  for (Transform* t : std::vector<Transform*>(transform().children())) gameObject()->scene()->Destroy(t->gameObject());
  constexpr float u = ScreenLayout::kUnitsPerCell;
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j) {
      GameObject* tile = gameObject()->scene()->CreateGameObject(gameObject()->name + "Tile", &transform());
      // Integer halving centres the grid: with nx = 5, i runs 0 to 4 and the offsets -2 to 2
      // tiles. Dividing by u turns canvas units into world units.
      tile->transform.localPosition =
          Vec3((i - nx / 2) * tileSize.x / u, (j - ny / 2) * tileSize.y / u, 0);
      auto* r = tile->AddComponent<SpriteRenderer>();
      r->sprite = sprite;
      r->sortingOrder = order;
      r->size = {tileSize.x / u, tileSize.y / u};
    }
}

// The sprite is set before Fill because each tile copies it. Filling here rather than waiting for
// Update has the ground in place as soon as the scene is built.
CanvasFill* MakeGround(Scene& s, const std::string& name, const std::string& sprite) {
  GameObject* o = s.CreateGameObject(name);
  auto* f = o->AddComponent<CanvasFill>();
  f->sprite = sprite;
  f->Fill();
  return f;
}

GameObject* MakeNode(Scene& s, Transform* parent, const std::string& name, Vec2 pos, Vec2 size) {
  GameObject* o = s.CreateGameObject(name, parent);
  o->transform.localPosition = Vec3(pos);
  o->transform.size = size;
  return o;
}

GameObject* MakePanel(Scene& s, Transform* parent, const std::string& name, Vec2 pos, Vec2 size, bool modal,
                      const std::string& sprite) {
  GameObject* o = MakeNode(s, parent, name, pos, size);
  auto* img = o->AddComponent<Image>();
  img->sprite = sprite;
  img->sliced = true;
  // A modal panel takes the taps that land on it; otherwise they go through to what lies beneath,
  // as the tutorial's tip panel needs.
  img->raycastTarget = modal;
  return o;
}

GameObject* MakeBackdrop(Scene& s, Transform* parent, const std::string& name) {
  GameObject* o = MakeNode(s, parent, name, {0, 0}, {1080, 2160});
  auto* img = o->AddComponent<Image>();
  img->color = kDim;
  // Catches taps across the whole screen, so widgets beneath can't be pressed while the backdrop
  // is shown.
  img->raycastTarget = true;
  o->AddComponent<Anchor>()->stretch = true;
  o->GetComponent<Anchor>()->Apply();
  return o;
}

GameObject* MakePicture(Scene& s, Transform* parent, const std::string& name, const std::string& sprite, Vec2 pos,
                        Vec2 size) {
  GameObject* o = MakeNode(s, parent, name, pos, size);
  o->AddComponent<Image>()->sprite = sprite;
  return o;
}

Text* MakeLabel(Scene& s, Transform* parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
                int fontSize, Color color, Text::Align align) {
  GameObject* o = MakeNode(s, parent, name, pos, size);
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->align = align;
  return t;
}

// The ground is an object of the scene, not a child of root, so hiding root hides the title but
// leaves the background.
void MakeTitleArt(Scene& s, Transform* root) {
  MakeGround(s, "MenuBackground", "UI/MenuBackground");
  MakePicture(s, root, "Title", "UI/Title", {0, 650}, {1024, 512});
  Text* title = MakeLabel(s, root, "TitleText", "远角", {0, 250}, {1000, 230}, 190, kAccent);
  title->bold = true;
  title->outline = true;
}

Button* MakeButton(Scene& s, Transform* parent, const std::string& name, const std::string& caption, Vec2 pos,
                   Vec2 size, std::function<void()> onClick, const std::string& icon, int fontSize) {
  GameObject* o = MakeNode(s, parent, name, pos, size);
  auto* img = o->AddComponent<Image>();
  img->sprite = "UI/Button";
  img->sliced = true;
  auto* b = o->AddComponent<Button>();
  b->hitSize = {kTouch, kTouch};
  // Only buttons lower than kBesideButtonHeight get an anchor here; it keeps their width and
  // raises the height used for the beside layout.
  if (size.y < kBesideButtonHeight) o->AddComponent<Anchor>()->besideSize = Vec2{size.x, kBesideButtonHeight};
  // Every press is heard, whatever it does.
  b->onClick = [fn = std::move(onClick)] {
    // The click comes before the action, so it's heard even if the action leaves the scene. With
    // no audio manager the press is silent but still works, and an empty onClick is allowed.
    if (AudioManager* a = AudioManager::Alive()) a->PlaySFX("click");
    if (fn) fn();
  };
  // The icon takes 62% of the height up to 96 units: a height of 150 gives 93, and 160 gives the
  // full 96.
  const float iconSize = std::min(size.y * 0.62f, 96.0f);
  float textLeft = -size.x / 2 + 24;
  if (!icon.empty()) {
    // An icon alone is centred; beside a caption it sits at the left. For a 300 by 160 button the
    // icon's centre is -150 + 28 + 48 = -74, so text starts at -18, ends at 126 and is a 144-wide
    // label centred on 54.
    const float ix = caption.empty() ? 0 : -size.x / 2 + 28 + iconSize / 2;
    MakePicture(s, &o->transform, name + "Icon", icon, {ix, 0}, {iconSize, iconSize});
    textLeft = ix + iconSize / 2 + 8;
  }
  if (!caption.empty()) {
    const float right = size.x / 2 - 24;
    const float w = right - textLeft;
    MakeLabel(s, &o->transform, name + "Text", caption, {textLeft + w / 2, 0}, {w, size.y}, fontSize, kDarkInk);
  }
  // Left until the icon and caption exist, so the anchor is applied to the finished button.
  if (auto* a = o->GetComponent<Anchor>()) a->Apply();
  return b;
}

Slider* MakeSlider(Scene& s, Transform* parent, const std::string& name, Vec2 pos, Vec2 size, float value,
                   std::function<void(float)> onChange) {
  GameObject* o = MakeNode(s, parent, name, pos, size);
  auto* sl = o->AddComponent<Slider>();
  sl->hitSize = {size.x, kTouch};
  // The starting value is set without notifying and before the callback is attached, so building
  // the slider never calls onChange. MakeToggle does the same.
  sl->SetValueWithoutNotify(value);
  sl->onValueChanged = std::move(onChange);
  return sl;
}

Toggle* MakeToggle(Scene& s, Transform* parent, const std::string& name, Vec2 pos, Vec2 size, bool on,
                   std::function<void(bool)> onChange) {
  GameObject* o = MakeNode(s, parent, name, pos, size);
  auto* t = o->AddComponent<Toggle>();
  // Small toggles are widened to kTouch on either side that falls short, for taps only; the node
  // keeps its given size.
  t->hitSize = {std::max(size.x, kTouch), std::max(size.y, kTouch)};
  t->SetIsOnWithoutNotify(on);
  t->onValueChanged = std::move(onChange);
  return t;
}

// The backdrop is the root, so hiding or destroying q.root takes the whole question with it.
// Neither button closes it by itself: that is left to onYes and onNo.
Question MakeQuestion(Scene& s, Transform* parent, const std::string& name, const std::string& text,
                      const std::string& yesName, const std::string& yes, std::function<void()> onYes,
                      const std::string& noName, const std::string& no, std::function<void()> onNo,
                      const std::string& yesIcon, const std::string& noIcon) {
  Question q;
  q.root = MakeBackdrop(s, parent, name);
  Transform* f = &MakePanel(s, &q.root->transform, name + "Frame", {0, 40}, {820, 520})->transform;
  q.text = MakeLabel(s, f, name + "Text", text, {0, 110}, {740, 220}, 52, kInk);
  // Enter answers yes and Escape no. The buttons span -330 to -30 and 30 to 330, which leaves a
  // gap of 60 between them inside the 820-wide frame.
  MakeButton(s, f, yesName, yes, {-180, -140}, {300, 150}, std::move(onYes), yesIcon, 50)->hotkey = Key::Enter;
  MakeButton(s, f, noName, no, {180, -140}, {300, 150}, std::move(onNo), noIcon, 50)->hotkey = Key::Escape;
  return q;
}

}  // namespace fc::widgets
