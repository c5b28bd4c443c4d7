// Every screen, on phones from 9:16 to 9:21 and on landscape, square and tiny windows: whatever
// a finger may press is at least 48 dp each way (144 canvas units on a 360 dp phone), no two
// press areas overlap, and nothing shown is cut off by the window's edge.
#include <gtest/gtest.h>

#include <filesystem>

#include <functional>
#include <string>
#include <vector>

#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "frontend/records_screen.h"
#include "world/run_record.h"
#include "platform/ui/ui.h"
#include "support/game_harness.h"
#include "world/my_data.h"
#include "world/my_util.h"

namespace fc {
namespace {

using test::GameHarness;

// One state to check. The test loads the scene first and then calls `open`, which brings up the
// panel or question to be measured, so `open` may rely on a loaded scene.
struct Screen {
  const char* name;
  const char* scene;
  std::function<void(GameHarness&)> open;
};

// Clicks the button component directly instead of tapping a point, so reaching a screen does not
// depend on the hit areas under test. A name not found in the scenes does nothing.
void Press(const char* name) {
  if (GameObject* o = Engine::Current().scenes.Find(name)) o->GetComponent<Button>()->Click();
}

// Two pages of runs, each with a replay to watch, and the screen opened again to show them.
void FillRecords(GameHarness& h) {
  std::vector<RunEntry> runs;
  std::filesystem::create_directories(h.DataFile("replays"));
  // The runs differ in `finishedAt` and `turns` (100000 to 100006), and all but the first are
  // marked as repeats.
  for (int i = 0; i < 7; ++i) {
    RunEntry e;
    e.finished = "2026-12-26";
    e.finishedAt = i;
    e.daily = "2026-12-26";
    e.repeat = i > 0;
    e.turns = 100000 + i;
    e.replay = "replays/" + std::to_string(i) + ".jsonl";
    // The entry keeps a path relative to the data folder, and the file is written under that same
    // path so the replay exists.
    h.WriteData(e.replay, "{}\n");
    runs.push_back(e);
  }
  h.WriteData(RunRecord::kFileName, RunRecord::ToJson(runs));
  RecordsScreen::WatchHook() = [](const std::string&) {};
  // The test has already loaded this scene before the runs were written, so it is loaded again to
  // read them.
  h.Load("Records");
  // Forward and back again, so the measured page is one reached through both paging buttons.
  Press("RecordsNextButton");
  Press("RecordsPreviousButton");
}

const Screen kScreens[] = {
    {"main menu", "MainMenu", [](GameHarness&) {}},
    {"tutorial question", "MainMenu", [](GameHarness&) { Press("NewGameButton"); }},
    {"overwrite question", "MainMenu",
     [](GameHarness&) {
       // With the tutorial marked as skipped and a save present, the same button asks about
       // overwriting instead of about the tutorial.
       PlayerPrefs::SetString("isCompleteTutorial", "skipTutorial");
       MyUtil::SaveSaveData();
       Press("NewGameButton");
     }},
    {"tutorial", "Tutorial", [](GameHarness&) {}},
    {"game", "Main", [](GameHarness&) {}},
    {"menu", "Main", [](GameHarness& h) { h.gm()->OpenFloatingMenuPanel(); }},
    {"settings", "Main",
     [](GameHarness& h) {
       h.gm()->OpenFloatingMenuPanel();
       h.gm()->FloatingMenuSetting();
     }},
    {"leave question", "Main",
     [](GameHarness& h) {
       h.gm()->OpenFloatingMenuPanel();
       h.gm()->FloatingMenuBackToMainMenu();
     }},
    {"world map", "Main", [](GameHarness& h) { h.gm()->OpenMap(); }},
    {"next map", "Main", [](GameHarness& h) { h.gm()->TouchArrow(3); }},
    {"next map, short of action", "Main",
     [](GameHarness& h) {
       // One point below the price of moving on, the nearest value that still falls short.
       h.gm()->SetAction(MyData::Instance().nextMapSpend - 1);
       h.gm()->TouchArrow(3);
     }},
    {"won", "Main", [](GameHarness& h) { h.gm()->Winning(); }},
    {"game over", "Main",
     [](GameHarness& h) {
       MyUtil::SaveSaveData();
       h.gm()->SetHP(0);
     }},
    {"record of runs", "Records", FillRecords},
    {"record of runs, damaged", "Records",
     [](GameHarness& h) {
       h.WriteData(RunRecord::kFileName, "{");
       h.Load("Records");
     }},
};

struct Window {
  int w, h;
};
const Window kWindows[] = {{1080, 1920}, {1080, 2160}, {1080, 2400}, {1920, 1080}, {2400, 1080},
                           {3000, 1000}, {1000, 1000}, {844, 390},   {320, 240}};

// Centres closer than half the summed sizes on both axes. Two areas 144 wide overlap at 143 apart
// (286 < 288) but not at 144 (288 < 288 fails), so touching edges are allowed.
bool Overlap(const ui::Rect& a, const ui::Rect& b) {
  return std::abs(a.centre.x - b.centre.x) * 2 < a.size.x + b.size.x &&
         std::abs(a.centre.y - b.centre.y) * 2 < a.size.y + b.size.y;
}

TEST(HitAreas, FingerSizedApartAndWhollyOnScreenEverywhere) {
  for (const Window& win : kWindows)
    for (const Screen& screen : kScreens) {
      GameHarness h(5);
      // Set before the load, so the scene comes up at this window's shape.
      h.engine().input.layout.width = win.w;
      h.engine().input.layout.height = win.h;
      h.Load(screen.scene);
      screen.open(h);
      h.Step(2);
      const std::string where = std::string(screen.name) + " at " + std::to_string(win.w) + "x" + std::to_string(win.h);
      const Vec2 canvas = h.engine().input.layout.CanvasSize();
      std::vector<GameObject*> presses;
      for (GameObject* o : ui::DrawOrder()) {
        if (!o->activeInHierarchy()) continue;
        const ui::Rect r = ui::RectOf(*o);
        // Canvas coordinates start at the centre, so the edges lie at plus and minus half the
        // canvas. The half unit absorbs rounding: on a canvas 1080 wide, a left edge at -540.5
        // still passes.
        const bool inside = r.centre.x - r.size.x / 2 >= -canvas.x / 2 - 0.5f &&
                            r.centre.x + r.size.x / 2 <= canvas.x / 2 + 0.5f &&
                            r.centre.y - r.size.y / 2 >= -canvas.y / 2 - 0.5f &&
                            r.centre.y + r.size.y / 2 <= canvas.y / 2 + 0.5f;
        // Objects with none of these components, such as bare containers, may reach past the edge.
        if (o->GetComponent<Image>() || o->GetComponent<Text>() || o->GetComponent<Selectable>()) {
          EXPECT_TRUE(inside) << o->name << " is cut off on the " << where;
        }
        auto* s = o->GetComponent<Selectable>();
        // Greyed or disabled controls take no press, so they skip the size and overlap checks but
        // not the cut-off check above.
        if (s && s->enabled && s->interactable) presses.push_back(o);
      }
      // Without this, a screen that failed to open any control would pass the loops below
      // unchecked.
      EXPECT_FALSE(presses.empty()) << where;
      for (size_t i = 0; i < presses.size(); ++i) {
        const ui::Rect a = ui::HitRectOf(*presses[i]);
        EXPECT_GE(a.size.x, 144) << presses[i]->name << " on the " << where;
        EXPECT_GE(a.size.y, 144) << presses[i]->name << " on the " << where;
        // Starting at i + 1 visits each pair once and keeps draw order, with j later than i.
        for (size_t j = i + 1; j < presses.size(); ++j) {
          // A press that takes the whole screen is "anywhere else": what is drawn over it
          // takes its own taps (the tutorial's skip over its tap-anywhere).
          auto* under = presses[i]->GetComponent<Anchor>();
          if (under && under->stretch) {
            EXPECT_EQ(ui::HitTest(ui::HitRectOf(*presses[j]).centre), presses[j])
                << presses[j]->name << " does not take its own taps on the " << where;
            continue;
          }
          EXPECT_FALSE(Overlap(a, ui::HitRectOf(*presses[j])))
              << presses[i]->name << " and " << presses[j]->name << " on the " << where;
        }
      }
    }
  // The hook is static and outlives each harness, so it is cleared for tests that follow.
  RecordsScreen::WatchHook() = nullptr;
}

}  // namespace
}  // namespace fc
