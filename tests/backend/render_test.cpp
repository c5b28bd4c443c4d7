/*
 * Draws small hand-made scenes through the offscreen renderer and checks single pixels against
 * colours worked out by hand. The fixture writes its own solid-colour pictures into a temporary
 * asset folder, starts an engine on it and loads an empty scene; tests then add sprites and
 * widgets, take a frame and probe it. The renderer is kept from frame to frame while the size
 * stays the same, which the tests of cached pictures and texts depend on. Nothing steps the engine
 * here, so whatever changes between two frames was changed by the test itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "backend/fixture_files.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/tilemap/tilemap.h"
#include "platform/ui/ui.h"
#include "support/temp_dir.h"

namespace fc {
namespace {

using Px = std::array<uint8_t, 4>;

// Expected wherever nothing is drawn. It is unlike the sprite colours below, so a gap can't pass
// for a picture.
constexpr Px kCanvas{22, 24, 32, 255};
constexpr Px kRed{220, 30, 30, 255}, kGreen{30, 200, 60, 255}, kBlue{40, 60, 230, 255};
constexpr Px kWhite{255, 255, 255, 255}, kOrange{250, 150, 20, 255}, kGrey{128, 128, 128, 255};
constexpr Px kPlaceholder{118, 118, 112, 255};

// Red goes into the top byte, as PixelFn wants it: kRed becomes 0xDC1E1EFF.
uint32_t Pack(Px p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

::testing::AssertionResult Near(const RenderedFrame& f, int x, int y, Px want, int tol = 3) {
  // Alpha is not compared, and each colour channel may be off by tol to allow for rounding in
  // blending.
  Px got = f.At(x, y);
  for (int i = 0; i < 3; ++i)
    if (std::abs(int(got[i]) - int(want[i])) > tol)
      return ::testing::AssertionFailure()
             << "pixel (" << x << ", " << y << ") is " << int(got[0]) << "," << int(got[1]) << "," << int(got[2])
             << " but should be " << int(want[0]) << "," << int(want[1]) << "," << int(want[2]);
  return ::testing::AssertionSuccess();
}

// The tint a renderer should apply, rounded to nearest: 255 at 0.5 is 127.5 and gives 128. Factors
// must stay within 0 to 1, or the byte wraps.
Px Scaled(Px p, float r, float g, float b) {
  auto s = [](uint8_t v, float k) { return uint8_t(std::lround(v * k)); };
  return {s(p[0], r), s(p[1], g), s(p[2], b), 255};
}

// A hand-made scene over an asset folder of solid-colour sprites. At 540 x 1080 the canvas
// scale is 1/2: world (x, y) is centred on pixel (270 + 64 x, 540 - 64 y).
class Render : public ::testing::Test {
 protected:
  Render() {
    auto root = dir_.path() / "assets";
    std::filesystem::create_directories(root / "Solid");
    std::filesystem::create_directories(root / "UI");
    for (auto [name, c] : {std::pair{"Red", kRed}, {"Green", kGreen}, {"Blue", kBlue}, {"White", kWhite}})
      test::WriteSolidPng(root / "Solid" / (std::string(name) + ".png"), 32, 32, Pack(c));
    // A 48 px frame: 12 px black border round a white middle.
    test::WritePng(root / "UI" / "Frame.png", 48, 48, [](int x, int y) {
      // Pixels 12 to 35 are white both ways, which leaves 12 px of black on each side of the 48.
      bool edge = x < 12 || y < 12 || x >= 36 || y >= 36;
      return edge ? 0x000000FFu : 0xFFFFFFFFu;
    });
    // The widget tests never name these four pictures; the slider and the toggle are expected to
    // show them by themselves, so the file names matter.
    test::WriteSolidPng(root / "UI" / "SliderTrack.png", 32, 32, Pack(kGrey));
    test::WriteSolidPng(root / "UI" / "SliderKnob.png", 32, 32, Pack(kOrange));
    test::WriteSolidPng(root / "UI" / "ToggleOn.png", 32, 32, Pack(kGreen));
    test::WriteSolidPng(root / "UI" / "ToggleOff.png", 32, 32, Pack(kRed));
    // The pictures are on disk before the engine gets the folder. Loading the empty scene here is
    // what gives scene() something to return.
    engine_ = std::make_unique<Engine>(EngineConfig{root, dir_.path() / "data", 1});
    engine_->scenes.Register("Test", [](Scene&) {});
    engine_->scenes.LoadNow("Test");
    blue_.defaultSprite = "Solid/Blue";
  }

  Scene& scene() { return *engine_->scenes.active(); }

  // The object has no parent, so its local position is its world position, in cells.
  GameObject* Sprite(const std::string& name, Vec2 at, const std::string& sprite, int order) {
    GameObject* o = scene().CreateGameObject(name);
    o->transform.localPosition = Vec3(at);
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->sprite = sprite;
    sr->sortingOrder = order;
    return o;
  }

  GameObject* Widget(const std::string& name, Vec2 at, Vec2 size) {
    // The first widget creates the canvas and later ones share it, so widgets are siblings in the
    // order they were made. Tests without widgets have no canvas at all.
    if (!canvas_) {
      canvas_ = scene().CreateGameObject("Canvas");
      canvas_->AddComponent<Canvas>();
    }
    GameObject* o = scene().CreateGameObject(name, &canvas_->transform);
    o->transform.localPosition = Vec3(at);
    o->transform.size = size;
    return o;
  }

  RenderedFrame Frame(int w = 540, int h = 1080) {
    // A new size means a new renderer with empty caches. Tests that compare cache counts must
    // therefore keep asking for one size.
    if (!renderer_ || renderer_w_ != w || renderer_h_ != h) {
      renderer_ = std::make_unique<OffscreenRenderer>(w, h);
      renderer_w_ = w;
      renderer_h_ = h;
    }
    RenderedFrame f;
    // A function that returns a value can't use ASSERT, so a failure here is recorded and the test
    // goes on.
    EXPECT_TRUE(renderer_->ok()) << renderer_->error();
    EXPECT_TRUE(renderer_->Draw(*engine_)) << renderer_->error();
    EXPECT_TRUE(renderer_->ReadPixels(&f));
    return f;
  }

  // Declared before the engine and so destroyed after it: the folder outlives the engine whose
  // config points into it.
  test::TempDir dir_;
  std::unique_ptr<Engine> engine_;
  GameObject* canvas_ = nullptr;
  RuleTile blue_;
  std::unique_ptr<OffscreenRenderer> renderer_;
  int renderer_w_ = 0, renderer_h_ = 0;
};

// Each case has a spot of its own, except where two things overlap on purpose to show which one
// wins. The actor is made before the tile map, so only its sorting order can put it on top.
TEST_F(Render, WorldLayerDrawsBySortingOrderThenSceneOrder) {
  Sprite("Floor", {0, 0}, "Solid/Red", 0);
  Sprite("Actor", {1, 0}, "Solid/Green", 3);  // made before the tile map, drawn above it
  GameObject* walls = scene().CreateGameObject("Walls");
  walls->AddComponent<Tilemap>()->SetTile({1, 0}, &blue_);
  walls->GetComponent<Tilemap>()->SetTile({2, 1}, &blue_);
  Sprite("First", {-1, 0}, "Solid/Red", 2);
  Sprite("Second", {-1, 0}, "Solid/Blue", 2);  // same order: the later one is on top
  Sprite("Missing", {-2, 0}, "Sprites/NoSuchPicture", 2);
  // Two different ways to hide: this one switches the whole object off, the next one only its
  // renderer.
  Sprite("Hidden", {2, -2}, "Solid/Red", 2)->SetActive(false);
  Sprite("Invisible", {-2, -2}, "Solid/Red", 2)->GetComponent<SpriteRenderer>()->visible = false;
  Sprite("Tinted", {2, 2}, "Solid/White", 2)->GetComponent<SpriteRenderer>()->color = {0.5f, 0.5f, 0.5f, 1};
  GameObject* wide = Sprite("Wide", {0, -4}, "Solid/Green", 2);
  wide->GetComponent<SpriteRenderer>()->size = {3, 1};

  RenderedFrame f = Frame();
  EXPECT_TRUE(Near(f, 270, 540, kRed));
  EXPECT_TRUE(Near(f, 334, 540, kGreen)) << "actors (3) above tiles (1)";
  // Cell (2, 1) is centred on 270 + 128 = 398 and 540 - 64 = 476, the same mapping as for sprites.
  EXPECT_TRUE(Near(f, 398, 476, kBlue)) << "a lone tile at cell (2, 1)";
  EXPECT_TRUE(Near(f, 206, 540, kBlue)) << "equal order keeps scene order";
  EXPECT_TRUE(Near(f, 142, 540, kPlaceholder)) << "a missing picture draws a grey box";
  EXPECT_TRUE(Near(f, 398, 668, kCanvas)) << "inactive objects are not drawn";
  EXPECT_TRUE(Near(f, 142, 668, kCanvas)) << "invisible renderers are not drawn";
  EXPECT_TRUE(Near(f, 398, 412, Scaled(kWhite, 0.5f, 0.5f, 0.5f)));
  // A cell is 64 px; edges fall exactly on cell borders.
  EXPECT_TRUE(Near(f, 237, 540, kBlue));
  // The sprite at x = 0 covers pixels 238 to 301, so these probes sit on both sides of each
  // border; a shift of one pixel fails.
  EXPECT_TRUE(Near(f, 238, 540, kRed));
  EXPECT_TRUE(Near(f, 301, 540, kRed));
  EXPECT_TRUE(Near(f, 302, 540, kGreen));
  // Three cells wide.
  EXPECT_TRUE(Near(f, 270 - 95, 796, kGreen));
  // 3 cells are 192 px, or 96 to either side of 270: 95 is still inside and 97 is out.
  EXPECT_TRUE(Near(f, 270 + 95, 796, kGreen));
  EXPECT_TRUE(Near(f, 270 + 97, 796, kCanvas));
}

TEST_F(Render, AnimatorShowsDeadSpriteAndFlashesWhenHurt) {
  GameObject* dead = Sprite("Dead", {0, 2}, "Solid/Green", 3);
  auto* an = dead->AddComponent<Animator>();
  // While Hp equals 0 the blue picture replaces the renderer's own one, so Hp is set to 3 before
  // the first frame.
  an->spriteWhile = {"Hp", 0, "Solid/Blue"};
  an->SetInteger("Hp", 3);
  GameObject* hurt = Sprite("Hurt", {0, -2}, "Solid/White", 3);
  auto* flash = hurt->AddComponent<Animator>();
  flash->flashTrigger = "Hurt";

  RenderedFrame f = Frame();
  EXPECT_TRUE(Near(f, 270, 412, kGreen)) << "alive: the normal sprite";
  EXPECT_TRUE(Near(f, 270, 668, kWhite));

  an->SetInteger("Hp", 0);
  flash->SetTrigger("Hurt");
  ASSERT_GT(flash->flashLeft, 0);
  bool sawRed = false, sawWhite = false;
  // Drawing doesn't advance the flash, so the loop counts flashLeft down itself and takes one
  // frame at each value. Each frame must be either the red tint or plain white, and both have to
  // turn up.
  for (; flash->flashLeft > 0; --flash->flashLeft) {
    f = Frame();
    Px p = f.At(270, 668);
    if (Near(f, 270, 668, Scaled(kWhite, 1.0f, 0.28f, 0.28f)))
      sawRed = true;
    else if (Near(f, 270, 668, kWhite))
      sawWhite = true;
    else
      ADD_FAILURE() << "flash colour " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
  }
  EXPECT_TRUE(sawRed && sawWhite) << "the flash alternates red and white";
  EXPECT_TRUE(Near(f, 270, 412, kBlue)) << "Hp 0 shows the dead sprite";
  f = Frame();
  EXPECT_TRUE(Near(f, 270, 668, kWhite)) << "the flash ends with its frames";
  // The renderer's own sprite must have survived the swap, or green could not come back.
  an->SetInteger("Hp", 3);
  EXPECT_TRUE(Near(Frame(), 270, 412, kGreen)) << "back above 0: its own sprite again";
}

// A tint that stays (the board's marks) is baked into a copy from its second frame on, which
// must look like the modulated draw; one that changes every frame (a fade) must not leave a
// copy per step behind.
TEST_F(Render, ASteadyTintIsBakedAndLooksTheSameWhileAFadeKeepsNoCopies) {
  Sprite("Under", {0, 0}, "Solid/Red", 1);
  auto* over = Sprite("Over", {0, 0}, "Solid/White", 2)->GetComponent<SpriteRenderer>();
  over->color = {0.5f, 1.0f, 0.25f, 0.6f};
  // White tinted is about 128, 255, 64. At 60 % over red (220, 30, 30) that gives 76.5 + 88 = 165,
  // 153 + 12 = 165 and 38 + 12 = 50.
  const Px want{165, 165, 50, 255};  // white tinted, 60 % over red

  RenderedFrame modulated = Frame();
  // Counted after the first frame, when both plain pictures are loaded, so the one extra picture
  // in the next frame can only be the baked copy.
  const size_t pictures = renderer_->cachedPictures();
  RenderedFrame baked = Frame();
  EXPECT_EQ(renderer_->cachedPictures(), pictures + 1) << "the steady tint got its own copy";
  EXPECT_TRUE(Near(modulated, 270, 540, want));
  EXPECT_TRUE(Near(baked, 270, 540, want));
  int worst = 0;
  for (size_t i = 0; i < baked.rgba.size(); ++i)
    worst = std::max(worst, std::abs(int(baked.rgba[i]) - int(modulated.rgba[i])));
  EXPECT_LE(worst, 2) << "the baked copy blends like the modulation, up to rounding";
  EXPECT_TRUE(Near(Frame(), 270, 540, want)) << "and keeps drawing the same";

  // Alpha runs from 0.2 to 0.98, a new tint for each of 40 frames. One copy per step would add
  // about 40 pictures; the bound allows a single one beyond the steady tint's copy.
  for (int step = 0; step < 40; ++step) {
    over->color.a = 0.2f + 0.02f * step;
    Frame();
  }
  EXPECT_LE(renderer_->cachedPictures(), pictures + 2) << "a fade draws by modulation";
  over->color = {1, 1, 1, 1};
  EXPECT_TRUE(Near(Frame(), 270, 540, kWhite)) << "untinted again: the plain copy";
}

// Canvas units are half a pixel here, with the origin at the centre and y up: (x, y) lands on
// pixel (270 + x / 2, 540 - y / 2). One world cell is 128 units, so the cover at (-256, 256) lies
// exactly on the sprite at (-2, 2).
TEST_F(Render, WidgetsDrawOverTheWorldInCanvasUnits) {
  Sprite("Under", {-2, 2}, "Solid/Red", 5);
  Widget("Cover", {-256, 256}, {64, 64})->AddComponent<Image>()->color = {0, 1, 1, 1};
  Widget("Banner", {0, 900}, {600, 120})->AddComponent<Image>()->color = {1, 1, 0, 1};
  GameObject* btn = Widget("Button", {-300, -900}, {240, 120});
  btn->AddComponent<Image>()->sprite = "Solid/White";
  auto* b = btn->AddComponent<Button>();
  GameObject* frame = Widget("Frame", {300, 600}, {400, 200});
  auto* fi = frame->AddComponent<Image>();
  fi->sprite = "UI/Frame";
  fi->sliced = true;
  fi->border = 12;
  GameObject* slider = Widget("Slider", {0, -500}, {400, 64});
  slider->AddComponent<Slider>()->SetValueWithoutNotify(0.75f);
  GameObject* toggle = Widget("Toggle", {300, -500}, {64, 64});
  // Never set before the first frame, so the green expected there also checks that a new toggle
  // starts switched on.
  auto* tg = toggle->AddComponent<Toggle>();

  RenderedFrame f = Frame();
  EXPECT_TRUE(Near(f, 142, 412, {0, 255, 255, 255})) << "UI above any world order";
  EXPECT_TRUE(Near(f, 270, 90, {255, 255, 0, 255}));
  EXPECT_TRUE(Near(f, 120, 990, kWhite));
  // Nine-slice: the 12 px border is 12 * 4 canvas units = 24 px at this scale, not stretched
  // with the rectangle (which would make it 50 px).
  EXPECT_TRUE(Near(f, 330, 240, {0, 0, 0, 255}));
  // The frame's left edge is at pixel 320, so 330 is 10 px in and falls on the border, while 350
  // is 30 px in, past the 24. The two probes at x = 420 do the same from the top edge at 190.
  EXPECT_TRUE(Near(f, 350, 240, kWhite));
  EXPECT_TRUE(Near(f, 420, 200, {0, 0, 0, 255}));
  EXPECT_TRUE(Near(f, 420, 220, kWhite));
  // Slider: knob at 3/4 of the track, track elsewhere.
  EXPECT_TRUE(Near(f, 320, 790, kOrange));
  EXPECT_TRUE(Near(f, 220, 790, kGrey));
  EXPECT_TRUE(Near(f, 420, 790, kGreen)) << "toggle on";

  b->pressed = true;
  tg->SetIsOnWithoutNotify(false);
  f = Frame();
  EXPECT_TRUE(Near(f, 120, 990, Scaled(kWhite, 0.72f, 0.72f, 0.72f))) << "a held button is darker";
  EXPECT_TRUE(Near(f, 420, 790, kRed)) << "toggle off";

  // Released first, so that the greying is not mixed with the darkening of a held button.
  b->pressed = false;
  b->interactable = false;
  f = Frame();
  Px grey = f.At(120, 990);
  EXPECT_LT(grey[0], 160) << "a disabled button is greyed";
  EXPECT_NEAR(grey[0], grey[1], 3) << "grey, not tinted";
}

TEST_F(Render, TheCanvasGrowsToFillAnyWindow) {
  Sprite("Floor", {0, 0}, "Solid/Red", 0);
  Widget("Banner", {0, 900}, {600, 120})->AddComponent<Image>()->color = {1, 1, 0, 1};
  Sprite("FarRight", {4.5f, 0}, "Solid/Green", 0);  // beyond the reference canvas's edge

  // 1000 x 1000: scale 1000/2160; the reference canvas is 500 px wide from x = 250, and the
  // canvas grows sideways to the window's edges: no bars.
  RenderedFrame f = Frame(1000, 1000);
  // Both probes lie inside the window but outside the reference canvas, which spans 250 to 750,
  // and must show the same colour as empty canvas.
  EXPECT_TRUE(Near(f, 100, 500, kCanvas));
  EXPECT_TRUE(Near(f, 900, 500, kCanvas));
  EXPECT_TRUE(Near(f, 2, 10, kCanvas));
  EXPECT_TRUE(Near(f, 500, 500, kRed));
  EXPECT_TRUE(Near(f, 500, 83, {255, 255, 0, 255}));
  // A cell is 128 * 1000 / 2160 = 59.3 px here, so x = 4.5 is centred near 500 + 267 = 767, beyond
  // the reference edge at 750.
  EXPECT_TRUE(Near(f, 766, 500, kGreen)) << "the grown canvas shows what lies there";

  // A tall window grows it upwards and downwards, the centre staying the centre.
  f = Frame(540, 1400);
  // The width now sets the scale, 1/2, so the reference canvas takes 1080 of the 1400 rows and
  // starts at 160. Row 60 is in the grown part.
  EXPECT_TRUE(Near(f, 270, 60, kCanvas));
  EXPECT_TRUE(Near(f, 270, 700, kRed));

  // A background the reference canvas's size covers just that; the rest is canvas colour.
  Sprite("Back", {0, 0}, "Solid/Blue", -1)->GetComponent<SpriteRenderer>()->size = {1080.0f / 128, 2160.0f / 128};
  // One unit of sprite size is 128 canvas units, which makes the background 500 px wide, from 250
  // to 750. Columns 240 and 260 straddle its left edge, and order -1 keeps it under the red floor.
  f = Frame(1000, 1000);
  EXPECT_TRUE(Near(f, 240, 10, kCanvas));
  EXPECT_TRUE(Near(f, 260, 10, kBlue));
  EXPECT_TRUE(Near(f, 500, 500, kRed));
}

TEST_F(Render, TextDrawsInkInsideItsRectangleAndReusesRenders) {
  // Glyphs come from a font on the machine, so without one there is nothing to measure.
  if (!OffscreenRenderer(8, 8).textAvailable()) GTEST_SKIP() << "no CJK font on this machine";
  GameObject* label = Widget("Label", {0, 300}, {300, 400});
  auto* t = label->AddComponent<Text>();
  t->color = {1, 1, 1, 1};
  t->fontSize = 64;

  // Counts the pixels that differ from the canvas colour and finds their bounding box and
  // strongest red value. Nothing else may be in the scene, since it would count as ink. With no
  // ink the minimums stay huge and the maximums 0, so the box means something only when the count
  // is above 0.
  auto ink = [&](const RenderedFrame& f, int* minX, int* maxX, int* minY, int* maxY, int* brightest) {
    int n = 0;
    *minX = *minY = 1 << 20;
    *maxX = *maxY = *brightest = 0;
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x)
        if (f.At(x, y) != kCanvas) {
          ++n;
          *minX = std::min(*minX, x), *maxX = std::max(*maxX, x);
          *minY = std::min(*minY, y), *maxY = std::max(*maxY, y);
          *brightest = std::max<int>(*brightest, f.At(x, y)[0]);
        }
    return n;
  };
  int x0, x1, y0, y1, bright;
  t->text = "";
  EXPECT_EQ(ink(Frame(), &x0, &x1, &y0, &y1, &bright), 0) << "an empty string draws nothing";

  // 21 characters at 32 px each: four fit into 150 px, which makes about six lines, well over the
  // three asked for below.
  t->text = "血饱行动力地图血饱行动力地图血饱行动力地图";
  RenderedFrame f = Frame();
  ASSERT_GT(ink(f, &x0, &x1, &y0, &y1, &bright), 50);
  // The widget is 150 x 200 px from (195, 290); 32 px glyphs wrap into several lines.
  EXPECT_GE(x0, 195);
  EXPECT_LE(x1, 345);
  EXPECT_GT(y1 - y0, 3 * 32) << "long text wraps onto lines";
  EXPECT_GT(bright, 200);
  // The baseline for the two checks that follow: a change of colour or alpha must not add to it,
  // an outline must add exactly one.
  size_t cached = renderer_->cachedTexts();

  // A fading tip: same string, lower alpha and another colour, no new render.
  t->color = {1, 0.5f, 0.5f, 0.4f};
  f = Frame();
  ink(f, &x0, &x1, &y0, &y1, &bright);
  // Full red at alpha 0.4 over the canvas's 22 gives 102 + 13 = 115, well below the 200 reached
  // when opaque.
  EXPECT_LT(bright, 140);
  EXPECT_EQ(renderer_->cachedTexts(), cached);

  t->outline = true;
  t->color = {1, 1, 1, 1};
  f = Frame();
  EXPECT_GT(ink(f, &x0, &x1, &y0, &y1, &bright), 50);
  EXPECT_EQ(renderer_->cachedTexts(), cached + 1);
}

TEST_F(Render, ScreenshotWritesAPngOfTheAskedSize) {
  Sprite("Floor", {0, 0}, "Solid/Red", 0);
  auto png = dir_.path() / "shot.png";
  std::string error;
  ASSERT_TRUE(RenderScreenshot(*engine_, 270, 540, png.string(), &error)) << error;
  std::ifstream in(png, std::ios::binary);
  // 8 bytes of signature, then the first chunk's length and type at 4 bytes each, which puts the
  // width at offset 16 and the height at 20.
  unsigned char hdr[24] = {};
  in.read(reinterpret_cast<char*>(hdr), 24);
  ASSERT_EQ(in.gcount(), 24);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(hdr + 1), 3), "PNG");
  auto be32 = [&](int o) { return (hdr[o] << 24) | (hdr[o + 1] << 16) | (hdr[o + 2] << 8) | hdr[o + 3]; };
  EXPECT_EQ(be32(16), 270);
  EXPECT_EQ(be32(20), 540);

  // Failures come back as errors, not crashes.
  EXPECT_FALSE(RenderScreenshot(*engine_, 0, 540, png.string(), &error));
  EXPECT_FALSE(error.empty());
  // Cleared so that the second failure has to supply its own message instead of passing on the
  // first one's.
  error.clear();
  EXPECT_FALSE(RenderScreenshot(*engine_, 64, 64, (dir_.path() / "no" / "such" / "dir.png").string(), &error));
  EXPECT_FALSE(error.empty());
}

// Constructing a second engine makes it the current one. When the block ends it is destroyed, and
// the same renderer, after its refusal, must draw the first engine again.
TEST_F(Render, RefusesToDrawAnEngineThatIsNotCurrent) {
  OffscreenRenderer r(64, 64);
  {
    test::TempDir other;
    Engine second(EngineConfig{other.path(), other.path(), 2});
    EXPECT_FALSE(r.Draw(*engine_));
    EXPECT_FALSE(r.error().empty());
  }
  EXPECT_TRUE(r.Draw(*engine_));
}

}  // namespace
}  // namespace fc
