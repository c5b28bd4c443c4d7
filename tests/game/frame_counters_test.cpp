// Everything on the game screen that counts frames in its Update: the window sleeps while the
// engine says nothing is due, so each must ask for frames while it runs, or it freezes where it
// stands until the next input; and once it has settled, nothing may be due, since a still
// screen costs nothing. The last check catches a counter nobody listed here: whenever the
// engine says nothing is due, one more frame must draw exactly what the last one drew.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "actors/enemy.h"
#include "actors/player.h"
#include "game/floating_text.h"
#include "game/current_map.h"
#include "game/game_manager.h"
#include "platform/backend/frame_clock.h"
#include "platform/engine.h"
#include "platform/render/draw_list.h"
#include "platform/scene/game_object.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "support/game_harness.h"
#include "support/record_builders.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "world/role.h"
#include "world/save_data.h"

namespace fc {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr float kStep = 1.0f / 60.0f;

// The player with one enemy beside it, nothing else moving.
std::shared_ptr<SaveData> World() {
  return test::SaveWithRoles({{"Player", "Player", {0, 0}}, {"Zombie", "Enemy", {1, 0}}});
}

// Any picture is there and 32 px square: the list is compared with itself, not drawn.
class AnyPicture final : public PictureSource {
 public:
  const PictureFacts* Find(const std::string&) override { return &facts_; }

 private:
  PictureFacts facts_{32, 32, false, nullptr};
};

std::string Describe(const DrawList& list) {
  std::string out;
  auto num = [&](float v) { out += std::to_string(std::lround(v * 1000)) + ' '; };
  for (const DrawCommand& c : list.commands) {
    out += std::to_string(static_cast<int>(c.op)) + ' ' + std::string(c.sprite) + '|' + std::string(c.text) + '|';
    for (int v : {c.dst.x, c.dst.y, c.dst.w, c.dst.h, c.sliceSrc, c.sliceDst, c.pixelSize}) out += std::to_string(v) + ' ';
    for (float v : {c.color.r, c.color.g, c.color.b, c.color.a, c.box.x, c.box.y, c.box.w, c.box.h}) num(v);
    for (const DrawPiece& p : list.PiecesOf(c))
      for (int v : {p.src.x, p.src.y, p.src.w, p.src.h, p.dst.x, p.dst.y, p.dst.w, p.dst.h}) out += std::to_string(v) + ' ';
    out += '\n';
  }
  return out;
}

// The first line where two frames differ, or empty when they are the same.
std::string FirstChange(const std::string& before, const std::string& after) {
  auto lineAt = [](const std::string& s, size_t at) {
    const size_t from = at == 0 ? std::string::npos : s.rfind('\n', at - 1);
    const size_t begin = from == std::string::npos ? 0 : from + 1;
    return s.substr(begin, s.find('\n', at) - begin);
  };
  size_t at = 0;
  while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
  if (at == before.size() && at == after.size()) return "";
  return "was: " + lineAt(before, at) + "\nnow: " + lineAt(after, at);
}

std::string Frame(Engine& e) {
  ScreenLayout layout;
  layout.width = 1080;
  layout.height = 2160;
  AnyPicture pictures;
  DrawList list;
  BuildDrawList(e, layout, pictures, list);
  return Describe(list);
}

GameObject* Enemy(test::GameHarness&) {
  auto map = CurrentMapRecord();
  if (map)
    for (const auto& r : map->roles)
      if (r && r->name != "Player") return r->go.Get();
  return nullptr;
}

struct Counter {
  const char* what;
  float attackCd;  // the blow's cool-down for this case, in frames
  std::function<void(test::GameHarness&)> start;
  std::function<bool(test::GameHarness&)> running;
};

TEST(FrameCounters, EachAsksForFramesWhileItRunsAndNoneOnceSettled) {
  const Counter counters[] = {
      {"the refusal mark on a save that failed", 20,
       [](test::GameHarness& h) {
         h.engine().storage.FailWritesForTest(true);
         ASSERT_TRUE(h.Click("MenuButton"));
         ASSERT_TRUE(h.Click("SaveGameButton"));
         h.engine().storage.FailWritesForTest(false);
       },
       [](test::GameHarness& h) {
         GameObject* button = h.Find("SaveGameButton");
         Transform* mark = button ? button->transform.Find("RefusedMark") : nullptr;
         return mark && mark->gameObject()->activeInHierarchy();
       }},
      {"the mark on a tapped cell", 20, [](test::GameHarness& h) { h.TapCell({0, 0}); },
       [](test::GameHarness& h) { return h.Find("Sprites/TapMarker") != nullptr; }},
      {"the cross on a refused cell", 20,
       [](test::GameHarness& h) {
         h.gm()->SetAction(0);
         h.TapCell({0, 2});
       },
       [](test::GameHarness& h) { return h.Find("Sprites/Refused") != nullptr; }},
      // Long enough to outlast the struck enemy's flash, so the cool-down alone must ask.
      {"the player's cool-down after a blow", 90, [](test::GameHarness& h) { h.TapCell({1, 0}); },
       [](test::GameHarness& h) {
         auto* p = test::ComponentOf<Player>(h.player());
         return p && p->attackCd > 0;
       }},
      // A tap in the cool-down waits for its last frame, and then strikes.
      {"a tap kept through the cool-down", 90,
       [](test::GameHarness& h) {
         h.TapCell({1, 0});
         h.TapCell({1, 0});
         h.Step();  // the second press comes after the first release
       },
       [](test::GameHarness& h) {
         auto* p = test::ComponentOf<Player>(h.player());
         return p && p->KeptTap().has_value();
       }},
      // A cool-down of one frame, so the flash alone must ask.
      {"the struck enemy's hurt flash", 1, [](test::GameHarness& h) { h.TapCell({1, 0}); },
       [](test::GameHarness& h) {
         auto* a = test::ComponentOf<Animator>(Enemy(h));
         return a && a->flashLeft > 0;
       }},
      {"a number floating over the struck enemy", 1, [](test::GameHarness& h) { h.TapCell({1, 0}); },
       [](test::GameHarness&) {
         FloatingText* ft = FloatingText::Find();
         return ft && !ft->Floating().empty();
       }},
      {"a kill fading out", 1,
       [](test::GameHarness& h) {
         if (auto map = CurrentMapRecord())
           for (const auto& r : map->roles)
             if (r && r->name != "Player") r->hp = 10;
         h.TapCell({1, 0});
       },
       [](test::GameHarness& h) {
         auto* e = test::ComponentOf<fc::Enemy>(Enemy(h));
         return e && e->Dying();
       }},
      {"a clicked button's press flash", 20, [](test::GameHarness& h) { ASSERT_TRUE(h.Click("MenuButton")); },
       [](test::GameHarness& h) {
         auto* b = test::ComponentOf<Button>(h.Find("MenuButton"));
         return b && b->clickFrames > 0;
       }},
  };
  for (const Counter& c : counters) {
    SCOPED_TRACE(c.what);
    test::GameHarness h(3);
    SaveData::SetInstance(World());
    h.Load("Main");
    auto settings = std::make_shared<MyData>(MyData::Instance());
    settings->playerAttackAnimationTime = c.attackCd;
    MyData::SetInstance(settings);
    Engine& e = h.engine();
    // Plays as the window loop does: a frame when one is due, a sleep up to the next due time,
    // and no frame at all once nothing is scheduled.
    auto settle = [&] {
      int guard = 0;
      for (; guard < 3000 && e.SecondsUntilDue() != kNever; ++guard) {
        const double due = e.SecondsUntilDue();
        if (c.running(h)) {
          EXPECT_LE(due, kStep) << "it runs, yet the window may sleep";
        }
        if (due > 0) {
          const FrameClock::Timing t = FrameClock::ForFrame(due, true, due);
          e.SkipTime(t.skip);
          e.Step(t.dt);
        } else {
          e.Step(kStep);
        }
      }
      ASSERT_LT(guard, 3000) << "the screen never came to rest";
    };
    settle();
    c.start(h);
    ASSERT_TRUE(c.running(h)) << "the case starts nothing";
    settle();
    EXPECT_FALSE(c.running(h)) << "it froze while the window slept";
    const std::string still = Frame(e);
    h.Step();
    EXPECT_EQ(e.SecondsUntilDue(), kNever) << "a settled screen asks for nothing";
    EXPECT_EQ(FirstChange(still, Frame(e)), "") << "a frame nobody asked for drew something new";
  }
}

}  // namespace
}  // namespace fc
