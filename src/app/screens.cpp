#include "app/screens.h"

#include <iostream>
#include <vector>

#include "app/options.h"
#include "game/game_manager.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"
#include "scenes/scenes.h"
#include "world/my_data.h"
#include "world/my_util.h"
#include "world/save_data.h"

namespace fc::app {

namespace {

constexpr float kStep = 1.0f / 60.0f;

void Press(const char* name) {
  if (GameObject* o = Engine::Current().scenes.Find(name))
    if (auto* b = o->GetComponent<Button>()) b->Click();
}

// Opens what --show names on the screen that is loaded.
bool Show(Engine& engine, const std::string& what) {
  if (what.empty()) return true;
  if (what == "tutorial-question" || what == "overwrite-question") {
    if (what == "overwrite-question") {
      PlayerPrefs::SetString("isCompleteTutorial", "skipTutorial");
      MyUtil::SaveSaveData();
    } else {
      PlayerPrefs::DeleteKey("isCompleteTutorial");
    }
    Press("NewGameButton");
    return true;
  }
  GameManager* gm = GameManager::Instance();
  if (!gm) return false;
  if (what == "menu") gm->OpenFloatingMenuPanel();
  else if (what == "settings") {
    gm->OpenFloatingMenuPanel();
    gm->FloatingMenuSetting();
  } else if (what == "leave") {
    gm->OpenFloatingMenuPanel();
    gm->FloatingMenuBackToMainMenu();
  } else if (what == "map") gm->OpenMap();
  else if (what == "nextmap") gm->TouchArrow(3);
  else if (what == "nextmap-short") {
    gm->SetAction(MyData::Instance().nextMapSpend - 1);
    gm->TouchArrow(3);
  } else if (what == "tip") {
    // The tip over the menu, as resetting the tutorial shows it (the key itself is kept).
    gm->OpenFloatingMenuPanel();
    gm->OpenTipText("重置新手教程成功");
  }
  else if (what == "blows") {
    // Every enemy takes a blow, the player one, and the first pick-up is eaten where it lies:
    // the bars drop and the numbers float as they do in play.
    std::vector<GameObject*> enemies, pickUps;
    engine.scenes.ForEachObject([&](GameObject& g) {
      if (g.destroyPending() || !g.activeInHierarchy()) return;
      if (g.tag == "Enemy") enemies.push_back(&g);
      if (g.tag == "Food" || g.tag == "Cure") pickUps.push_back(&g);
    });
    for (GameObject* e : enemies) e->SendMessage("Hurt");
    if (GameObject* p = engine.scenes.Find("Player")) p->SendMessage("Hurt");
    if (!pickUps.empty()) gm->OnTriggerItems(pickUps.front()->GetComponent<Collider2D>());
  }
  else if (what == "win") gm->Winning();
  else if (what == "gameover") gm->SetHP(0);
  else return false;
  return true;
}

}  // namespace

int Screenshot(Engine& engine, const Options& o) {
  if (!engine.scenes.Has(o.scene)) {
    std::cerr << "farcorner: no scene named \"" << o.scene << "\"\n";
    return 2;
  }
  if (o.worldX && o.worldY) {
    const MyData& d = MyData::Instance();
    if (*o.worldX >= d.mapSizeX || *o.worldY >= d.mapSizeY) {
      std::cerr << "farcorner: --world " << *o.worldX << "," << *o.worldY << " is outside the world of "
                << d.mapSizeX << " x " << d.mapSizeY << " maps\n";
      return 2;
    }
    SaveData& s = SaveData::Instance();
    s.nowPositionInMapIntX = *o.worldX;
    s.nowPositionInMapIntY = *o.worldY;
    s.nowLevelDifficulty = 1 + *o.worldX + *o.worldY;
  }
  engine.input.layout.width = o.width;
  engine.input.layout.height = o.height;
  engine.scenes.LoadNow(o.scene);
  engine.Step(kStep);
  if (o.scene == "Tutorial")
    for (int i = 0; i < o.tutorialStep; ++i) {
      engine.input.QueueTapAtCanvas({0, 0});
      // Taps further apart than a double click, which counts once.
      for (int f = 0; f < 20; ++f) engine.Step(kStep);
    }
  if (!Show(engine, o.show)) {
    std::cerr << "farcorner: cannot show \"" << o.show << "\" on the scene " << o.scene << "\n";
    return 2;
  }
  for (int i = 1; i < o.frames; ++i) engine.Step(kStep);
  std::string error;
  if (!RenderScreenshot(engine, o.width, o.height, o.screenshot, &error)) {
    std::cerr << "farcorner: screenshot failed: " << error << "\n";
    return 1;
  }
  return 0;
}

namespace {
int RunWindowFrom(Engine& engine, const Options& o, const char* scene) {
  engine.scenes.LoadNow(scene);
  WindowOptions w;
  if (o.renderer == "software") w.renderer = WindowOptions::Renderer::Software;
  else if (o.renderer == "accelerated") w.renderer = WindowOptions::Renderer::Accelerated;
  return RunWindowed(engine, w);
}
}  // namespace

int RunWindow(Engine& engine, const Options& o) { return RunWindowFrom(engine, o, "MainMenu"); }

int RunInUseWindow(Engine& engine, const Options& o) { return RunWindowFrom(engine, o, kInUseScene); }

}  // namespace fc::app
