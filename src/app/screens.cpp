#include "app/screens.h"

#include <chrono>
#include <cmath>
#include <vector>

#include "actors/player.h"
#include "app/options.h"
#include "app/replay_play.h"
#include "app/replay_window.h"
#include "game/current_map.h"
#include "frontend/audio_manager.h"
#include "game/game_manager.h"
#include "game/replay_recorder.h"
#include "grid/my_util_grid.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/core/text_out.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"
#include "scenes/scenes.h"
#include "scenes/widgets.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "world/my_util.h"
#include "world/records.h"
#include "world/run_record.h"
#include "world/save_data.h"

namespace fc::app {

namespace {

constexpr float kStep = 1.0f / 60.0f;

void Press(const char* name) {
  if (GameObject* o = Engine::Current().scenes.Find(name))
    if (auto* b = o->GetComponent<Button>()) b->Click();
}

// Three enemies round the player on cells of this map free of items and landmarks (a
// building's cells are floor inside), two of them within a blow of it
// next turn; the map is built again from its record with them.
bool PlaceThreeEnemies(Engine& engine) {
  auto record = CurrentMapRecord();
  if (!record) return false;
  Vec3 me;
  bool found = false;
  for (const auto& r : record->roles)
    if (r && r->name == "Player") me = r->position, found = true;
  if (!found) return false;
  std::erase_if(record->roles, [](const auto& r) { return r && r->name != "Player"; });
  auto taken = [&](Vec3 c) {
    if (!MyUtil::inGrid(c)) return true;
    for (const auto& i : record->items)
      if (i && i->position == c) return true;
    for (const auto& l : record->landmarks)
      if (l && l->position == c) return true;
    for (const auto& r : record->roles)
      if (r && r->position == c) return true;
    return false;
  };
  const char* names[3] = {"Wolf", "Zombie", "Wolf"};
  // Next to it, two away, then farther: nearest first.
  const Vec2 tries[3][4] = {{{1, 0}, {-1, 0}, {0, -1}, {0, 1}},
                            {{0, 2}, {-2, 0}, {0, -2}, {2, 0}},
                            {{-3, 2}, {3, -2}, {-3, -2}, {3, 2}}};
  int placed = 0;
  for (int k = 0; k < 3; ++k)
    for (Vec2 t : tries[k]) {
      const Vec3 c(me.x + t.x, me.y + t.y, 0);
      if (taken(c)) continue;
      auto r = std::make_shared<Role>();
      r->name = names[k];
      r->tag = "Enemy";
      r->position = c;
      r->hp = 100;
      record->AddRole(r);
      ++placed;
      break;
    }
  engine.scenes.LoadNow("Main");
  engine.Step(kStep);
  return placed == 3;
}

// A page of finished runs of every kind, for the record's screenshot in a scratch folder.
void SampleRuns() {
  const char* days[] = {"2026-12-20", "2026-12-21", "2026-12-24", "2026-12-25", "2026-12-26", "2026-12-26"};
  for (int i = 0; i < 6; ++i) {
    RunEntry e;
    e.finished = days[i];
    e.finishedAt = 1798000000 + i * 86400;
    e.won = i % 3 != 0;
    e.turns = 60 + 17 * i;
    e.maps = 3 + i;
    e.beaten = 2 * i;
    if (i >= 4) {
      e.daily = "2026-12-26";
      e.seed = DailySeed(Day{2026, 12, 26});
    } else {
      e.seed = 1000 + static_cast<uint64_t>(i) * 7919;
    }
    RunRecord::Add(e);
  }
}

bool ShowRecords(Engine& engine) {
  // Sample runs only where nothing of the player's can be: the screenshot's own folder.
  if (!engine.scenes.Find("RecordsScreen")) return false;
  if (RunRecord::Load().empty()) SampleRuns();
  engine.scenes.LoadNow("Records");
  engine.Step(kStep);
  return true;
}

// Three enemies round the player: as they stand, about to strike a weak player, or once their
// turn is over and summed up.
bool ShowEnemies(Engine& engine, const std::string& what) {
  if (!PlaceThreeEnemies(engine)) return false;
  GameManager* gm = GameManager::Instance();
  if (!gm) return false;
  if (what == "lethal") {
    gm->SetHP(40);
    engine.Step(kStep);
    Press("EndTurnButton");
  } else if (what == "summary") {
    Press("EndTurnButton");
    for (int i = 0; i < 60 * 20 && !(GameManager::inputValidity && gm->MyTurn()); ++i) engine.Step(kStep);
  }
  return true;
}

// The main menu's question before a new game: the tutorial's, or the one before a save is
// written over.
void ShowNewGameQuestion(const std::string& what) {
  if (what == "overwrite-question") {
    PlayerPrefs::SetString("isCompleteTutorial", "skipTutorial");
    MyUtil::SaveSaveData();
  } else {
    PlayerPrefs::DeleteKey("isCompleteTutorial");
  }
  Press("NewGameButton");
}

// Five maps seen by travelling right, up, up and right, then the world map.
bool ShowMapTour(Engine& engine, GameManager* gm) {
  for (int flag : {3, 0, 0, 3}) {
    GameObject* builder = engine.scenes.Find("MainMapManager");
    if (!builder || !gm) return false;
    gm->SetAction(100);
    builder->SendMessage("MoveToNextMap", flag);
    for (int f = 0; f < 3; ++f) engine.Step(kStep);
    gm = GameManager::Instance();
  }
  if (!gm) return false;
  gm->OpenMap();
  return true;
}

// A tap well past what 30 action points walk, so the walk is shown before it is made.
bool ShowPreview(Engine& engine, GameManager* gm) {
  GameObject* po = engine.scenes.Find("Player");
  Player* player = po ? po->GetComponent<Player>() : nullptr;
  if (!player) return false;
  const MyData& d = MyData::Instance();
  const Vec2 at = po->transform.position().xy();
  Vec2 best = at;
  size_t longest = 0;
  for (int x = -(d.mainMapCols / 2); x <= d.mainMapCols / 2; ++x)
    for (int y = d.mainMapYOffset - d.mainMapRows / 2; y < d.mainMapYOffset - d.mainMapRows / 2 + d.mainMapRows; ++y) {
      const Vec2 cell{static_cast<float>(x), static_cast<float>(y)};
      const size_t n = player->Pathfinding(at, cell).size();
      if (n > longest && n <= 8) best = cell, longest = n;
    }
  gm->SetAction(30);
  engine.input.QueueTapAtWorld(best);
  engine.Step(kStep);
  engine.Step(kStep);
  return player->PreviewCell().has_value();
}

// Every enemy takes a blow, the player one, and the first pick-up is eaten where it lies:
// the bars drop and the numbers float as they do in play.
void ShowBlows(Engine& engine, GameManager* gm) {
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

// Opens what --show names on the screen that is loaded.
bool Show(Engine& engine, const std::string& what) {
  if (what.empty()) return true;
  if (what == "records") return ShowRecords(engine);
  if (what == "danger" || what == "lethal" || what == "summary") return ShowEnemies(engine, what);
  if (what == "tutorial-question" || what == "overwrite-question") {
    ShowNewGameQuestion(what);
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
  } else if (what == "leave-unsaved" || what == "load-unsaved") {
    // As after a turn played since the last save (the load asks only with a save to load).
    SaveData::Instance().unsavedPlay = true;
    gm->OpenFloatingMenuPanel();
    if (what == "leave-unsaved") gm->FloatingMenuBackToMainMenu();
    else gm->FloatingMenuLoadGame();
  } else if (what == "map") gm->OpenMap();
  else if (what == "map-tour") return ShowMapTour(engine, gm);
  else if (what == "nextmap") gm->TouchArrow(3);
  else if (what == "nextmap-short") {
    gm->SetAction(MyData::Instance().nextMapSpend - 1);
    gm->TouchArrow(3);
  } else if (what == "tip") {
    // The tip over the menu, as resetting the tutorial shows it (the key itself is kept).
    gm->OpenFloatingMenuPanel();
    gm->OpenTipText("重置新手教程成功");
  } else if (what == "preview") return ShowPreview(engine, gm);
  else if (what == "cursor") {
    // The keyboard's cell cursor, shown on the player and moved one cell up.
    for (Key k : {Key::Up, Key::Up}) {
      engine.input.QueueKey(k);
      engine.Step(kStep);
    }
  } else if (what == "blows") ShowBlows(engine, gm);
  else if (what == "win") gm->Winning();
  else if (what == "gameover") gm->SetHP(0);
  else return false;
  return true;
}

}  // namespace

int Screenshot(Engine& engine, const Options& o) {
  if (!engine.scenes.Has(o.scene)) {
    WriteText(stderr, "farcorner: no scene named \"" + o.scene + "\"\n");
    return 2;
  }
  if (o.worldX && o.worldY) {
    const MyData& d = MyData::Instance();
    if (*o.worldX >= d.mapSizeX || *o.worldY >= d.mapSizeY) {
      WriteText(stderr, "farcorner: --world " + std::to_string(*o.worldX) + "," + std::to_string(*o.worldY) +
                            " is outside the world of " + std::to_string(d.mapSizeX) + " x " +
                            std::to_string(d.mapSizeY) + " maps\n");
      return 2;
    }
    SaveData& s = SaveData::Instance();
    s.nowPositionInMapIntX = *o.worldX;
    s.nowPositionInMapIntY = *o.worldY;
    s.nowLevelDifficulty = 1 + *o.worldX + *o.worldY;
  }
  // The game in the folder's save, as the menu's continue takes it.
  if (o.continueGame && !MyUtil::LoadSaveData()) {
    WriteText(stderr, "farcorner: no save to continue in " + o.dataDir + "\n");
    return 2;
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
  if (o.show == "records" && !o.dataDir.empty()) {
    WriteText(stderr, "farcorner: --show records fills a scratch folder's record: leave out --data-dir\n");
    return 2;
  }
  if (!Show(engine, o.show)) {
    WriteText(stderr, "farcorner: cannot show \"" + o.show + "\" on the scene " + o.scene + "\n");
    return 2;
  }
  for (int i = 1; i < o.frames; ++i) engine.Step(kStep);
  std::string error;
  if (!RenderScreenshot(engine, o.width, o.height, o.screenshot, &error)) {
    WriteText(stderr, "farcorner: screenshot failed: " + error + "\n");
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

int RunReplayWindow(Engine& engine, const Options& o, std::shared_ptr<ReplayRecorder> recorder) {
  ReplayRefusal why;
  auto r = ReadReplay(o.replay, FC_VERSION, replay::SettingsHash(engine.resources.root()), &why);
  if (!r) {
    WriteText(stderr, "farcorner: " + why.detail + "\n");
    return 1;
  }
  ReplayPlayback play(engine, std::move(*r), std::move(recorder));
  play.Begin();
  ReplayWindow view(engine, play);
  WindowOptions w;
  if (o.renderer == "software") w.renderer = WindowOptions::Renderer::Software;
  else if (o.renderer == "accelerated") w.renderer = WindowOptions::Renderer::Accelerated;
  w.step = [&view](float dt) { view.Frame(dt); };
  return RunWindowed(engine, w);
}

int RunInUseWindow(Engine& engine, const Options& o) { return RunWindowFrom(engine, o, kInUseScene); }

}  // namespace fc::app
