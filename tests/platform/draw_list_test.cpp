// The frame as the drawing backends get it: the real game's screens as draw lists, without
// any drawing library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>

#include "actors/board_hints.h"
#include "actors/enemy.h"
#include "actors/player.h"
#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/render/draw_list.h"
#include "platform/resources/resources.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"
#include "support/file_pictures.h"
#include "support/game_harness.h"
#include "support/record_builders.h"
#include "world/save_data.h"

namespace fc {
namespace {

using test::FilePictures;
using test::GameHarness;

DrawList Build(Engine& engine, int width, int height) {
  ScreenLayout layout;
  layout.width = width;
  layout.height = height;
  FilePictures pictures;
  DrawList list;
  BuildDrawList(engine, layout, pictures, list);
  return list;
}

// The list keeps its contract at every window shape: nothing empty or invisible, pieces
// inside their pictures, clips that pair up, and the whole window covered before the clip.
TEST(DrawList, GameScreensKeepTheContractAtEveryWindowShape) {
  GameHarness h(1);
  h.Load("Main");
  ASSERT_TRUE(h.WaitIdle(10));
  struct Shape {
    int w, h;
  };
  for (Shape s : {Shape{1080, 2160}, Shape{390, 844}, Shape{1200, 900}, Shape{541, 1080}}) {
    SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
    DrawList list = Build(h.engine(), s.w, s.h);
    ASSERT_GE(list.commands.size(), 3u);
    EXPECT_EQ(list.commands.back().op, DrawOp::Unclip);
    int64_t covered = 0, images = 0, texts = 0;
    bool clipped = false;
    for (const DrawCommand& c : list.commands) {
      switch (c.op) {
        case DrawOp::Fill:
        case DrawOp::Image:
          EXPECT_GT(c.dst.w, 0);
          EXPECT_GT(c.dst.h, 0);
          EXPECT_GT(c.color.a, 0);
          if (!clipped) covered += int64_t(c.dst.w) * c.dst.h;
          break;
        case DrawOp::Text:
          EXPECT_FALSE(c.text.empty());
          EXPECT_GE(c.pixelSize, 1);
          ++texts;
          break;
        case DrawOp::Clip:
          EXPECT_FALSE(clipped) << "clips do not nest";
          clipped = true;
          break;
        case DrawOp::Unclip:
          clipped = false;
          break;
      }
      if (c.op != DrawOp::Image) continue;
      ++images;
      auto pic = Resources::Load<Sprite>(std::string(c.sprite));
      ASSERT_TRUE(pic) << c.sprite;
      ASSERT_GT(c.pieceCount, 0u);
      for (const DrawPiece& p : list.PiecesOf(c)) {
        EXPECT_TRUE(p.src.x >= 0 && p.src.y >= 0 && p.src.x + p.src.w <= pic->width && p.src.y + p.src.h <= pic->height)
            << c.sprite;
        EXPECT_TRUE(p.dst.x >= 0 && p.dst.y >= 0 && p.dst.x + p.dst.w <= c.dst.w && p.dst.y + p.dst.h <= c.dst.h)
            << c.sprite;
      }
    }
    // The bars and then the canvas colour, which comes just after the clip and fills it.
    size_t clip = 0;
    while (clip + 1 < list.commands.size() && list.commands[clip].op != DrawOp::Clip) ++clip;
    ASSERT_LT(clip + 1, list.commands.size());
    const DrawCommand& canvas = list.commands[clip + 1];
    EXPECT_EQ(canvas.op, DrawOp::Fill);
    EXPECT_EQ(canvas.dst, list.commands[clip].dst);
    covered += int64_t(canvas.dst.w) * canvas.dst.h;
    EXPECT_EQ(covered, int64_t(s.w) * s.h) << "bars and canvas cover the window once";
    EXPECT_GT(images, 50);
    EXPECT_GT(texts, 3);
  }
}

// The player's own blows taken down to 0 HP: the frame shows the dead sprite where the
// player stands, and a player alive shows its own.
TEST(DrawList, ThePlayerAtZeroHpIsDrawnDead) {
  GameHarness h(1);
  h.Load("Main");
  ASSERT_TRUE(h.WaitIdle(10));
  auto spriteAtPlayer = [&]() -> std::string {
    ScreenLayout layout;
    Vec2 centre = Camera::WorldToScreenPoint(h.PlayerPos());
    std::string found;
    for (const DrawCommand& c : Build(h.engine(), layout.width, layout.height).commands)
      if (c.op == DrawOp::Image && c.sprite.rfind("Sprites/Player", 0) == 0 && c.dst.x <= centre.x &&
          centre.x < c.dst.x + c.dst.w && c.dst.y <= centre.y && centre.y < c.dst.y + c.dst.h)
        found = std::string(c.sprite);
    return found;
  };
  EXPECT_EQ(spriteAtPlayer(), "Sprites/Player");
  Player* player = h.player()->GetComponent<Player>();
  while (h.gm()->HP() > 10) player->Hurt();
  h.Step();
  EXPECT_EQ(spriteAtPlayer(), "Sprites/Player") << "still alive at " << h.gm()->HP();
  player->Hurt();
  h.Step();
  ASSERT_EQ(h.gm()->HP(), 0);
  EXPECT_EQ(spriteAtPlayer(), "Sprites/PlayerDead");
  EXPECT_TRUE(h.gm()->GameOverPanel->activeInHierarchy());
}

// A button that cannot be pressed greys, frame and icon, but still hides what lies behind it:
// the menu art must not show through a disabled 继续游戏, nor the board through the held buttons
// while the player walks.
TEST(DrawList, DisabledButtonsAreGreyedButOpaque) {
  struct Case {
    const char* what;
    const char* scene;
    std::function<void(GameHarness&)> disable;
  };
  const Case cases[] = {
      {"继续游戏 with no save", "MainMenu", [](GameHarness& h) { h.Step(2); }},
      {"the bottom buttons during a walk", "Main",
       [](GameHarness& h) {
         ASSERT_TRUE(h.WaitIdle(10));
         const BoardHints* hints = BoardHints::Find();
         ASSERT_TRUE(hints && !hints->ReachCells().empty());
         h.TapCell(hints->ReachCells().back());
         h.Step(1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameHarness h(1);
    h.Load(c.scene);
    c.disable(h);
    const DrawList list = Build(h.engine(), 1080, 2160);
    const ScreenLayout& layout = h.engine().input.layout;
    int disabled = 0;
    for (GameObject* o : ui::DrawOrder()) {
      auto* b = o->GetComponent<Button>();
      if (!b || b->interactable || !o->activeInHierarchy()) continue;
      ++disabled;
      SCOPED_TRACE(o->name);
      const ui::Rect r = ui::RectOf(*o);
      const Vec2 tl = layout.CanvasToScreen({r.centre.x - r.size.x / 2, r.centre.y + r.size.y / 2});
      const Vec2 br = layout.CanvasToScreen({r.centre.x + r.size.x / 2, r.centre.y - r.size.y / 2});
      int pictures = 0;
      for (const DrawCommand& cmd : list.commands) {
        if (cmd.op != DrawOp::Image) continue;
        const bool inside = cmd.dst.x >= std::floor(tl.x) && cmd.dst.y >= std::floor(tl.y) &&
                            cmd.dst.x + cmd.dst.w <= std::ceil(br.x) && cmd.dst.y + cmd.dst.h <= std::ceil(br.y);
        if (!inside) continue;
        ++pictures;
        EXPECT_EQ(ColorByte(cmd.color.a), 255) << cmd.sprite << " lets the screen behind show through";
        EXPECT_LT(cmd.color.r, 0.9f) << cmd.sprite << " is not greyed";
      }
      EXPECT_GE(pictures, 1) << "its frame is drawn";
    }
    EXPECT_GE(disabled, 1) << "the case disables no button";
  }
}

}  // namespace
}  // namespace fc

// The numbers and the HP bar of the board belong to their cells: drawn over the actor they
// speak of, after its picture, never under the floor or off its cell.
namespace fc {
namespace {

TEST(DrawList, AnEnemysBarBlowAndTheNumberOfABlowAreDrawnOverIt) {
  GameHarness h(1);
  SaveData::SetInstance(test::SaveWithRoles({{"Player", "Player", {0, 0}}, {"Zombie", "Enemy", {1, 0}}}));
  h.Load("Main");
  ASSERT_TRUE(h.WaitIdle(10));
  h.TapCell({1, 0});
  ScreenLayout layout;
  const Vec2 centre = Camera::WorldToScreenPoint(Vec3(1, 0, 0));
  const float cell = layout.Scale() * ScreenLayout::kUnitsPerCell;
  int enemyAt = -1, blowAt = -1, markAt = -1, barAt = -1;
  const DrawList list = Build(h.engine(), layout.width, layout.height);
  for (size_t i = 0; i < list.commands.size(); ++i) {
    const DrawCommand& c = list.commands[i];
    const int at = static_cast<int>(i);
    if (c.op == DrawOp::Image && c.sprite == "Sprites/Zombie") enemyAt = at;
    auto overCell = [&](float x, float y) { return std::abs(x - centre.x) < cell / 2 && std::abs(y - centre.y) < cell; };
    if (c.op == DrawOp::Text && overCell(c.box.x + c.box.w / 2, c.box.y + c.box.h / 2)) {
      if (c.text == "-34") blowAt = at;
      if (c.text == "攻10") markAt = at;
    }
    // The bar: a fill below the sprite's middle, within the cell, the share of HP left wide.
    if (c.op == DrawOp::Fill && enemyAt >= 0 && overCell(c.dst.x + c.dst.w / 2.0f, c.dst.y + c.dst.h / 2.0f) &&
        c.dst.y > centre.y && c.dst.h < cell / 5 && std::abs(c.dst.w - Enemy::kBarWidth * 0.66f * cell) <= 2)
      barAt = at;
  }
  ASSERT_GE(enemyAt, 0);
  EXPECT_GT(blowAt, enemyAt) << "the blow's number over the enemy";
  EXPECT_GT(markAt, enemyAt) << "the enemy's blow mark";
  EXPECT_GT(barAt, enemyAt) << "a bar two thirds full after one blow of three";
}

// A colour part becomes the byte the blend uses, rounded half away from zero as std::lround
// rounds: a byte off here is a level off on screen, and a partial frame would differ from a
// screenshot wherever the two paths rounded the same value apart. The cases are the floats
// nearest every half-way point between two bytes, the bytes themselves, and the ends.
TEST(ColorByteRounding, EveryHalfWayPointRoundsAsLround) {
  auto reference = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  for (int k = 0; k < 256; ++k) {
    for (const float centre : {(k + 0.5f) / 255.0f, k / 255.0f}) {
      float v = centre;
      for (int step = 0; step < 8; ++step) v = std::nextafter(v, 0.0f);
      for (int step = 0; step < 17; ++step, v = std::nextafter(v, 2.0f))
        ASSERT_EQ(ColorByte(v), reference(v)) << "part " << v << " near byte " << k;
    }
  }
  const std::pair<float, int> ends[] = {{-1.0f, 0}, {-0.0f, 0}, {1.0f, 255}, {1.5f, 255}, {std::nanf(""), 0}};
  for (const auto& [v, byte] : ends) EXPECT_EQ(ColorByte(v), byte) << "part " << v;
}

}  // namespace
}  // namespace fc
