#include "app/screens.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <vector>

#include "actors/player.h"
#include "app/options.h"
#include "app/replay_play.h"
#include "game/current_map.h"
#include "frontend/audio_manager.h"
#include "game/game_manager.h"
#include "game/replay_recorder.h"
#include "grid/my_util_grid.h"
#include "platform/backend/sdl/sdl_backend.h"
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
  // The game in the folder's save, as the menu's continue takes it.
  if (o.continueGame && !MyUtil::LoadSaveData()) {
    std::cerr << "farcorner: no save to continue in " << o.dataDir << "\n";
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
    std::cerr << "farcorner: --show records fills a scratch folder's record: leave out --data-dir\n";
    return 2;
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

namespace {

// Watching a replay: the recorded game plays, and the viewer's presses and keys go to the
// controls along the top alone, never to the game (it has its inputs from the file). The
// controls are drawn as the game's buttons are, but are no widgets of its: nothing of the
// game's UI sees them, and a replayed tap that falls where they stand still reaches the board.
class ReplayWindow {
 public:
  ReplayWindow(Engine& engine, ReplayPlayback& play) : engine_(engine), play_(play) {}

  void Frame(float) {
    if (!root_.Get()) Build();  // the game screen was made again (a journey, a load)
    for (const PointerEvent& e : engine_.input.TakePointerQueue())
      if (e.type == PointerEvent::Type::Down) Press(engine_.input.layout.ScreenToCanvas(e.position));
    for (Key k : engine_.input.TakeKeyQueue()) {
      if (k == Key::Space) paused_ = !paused_;
      else if (k == Key::Right) NextTurn();
      else if (k == Key::Escape) engine_.Quit();
    }
    if (!paused_)
      for (int i = 0; i < speed_ && play_.StepFrame(); ++i) {
      }
    if (!root_.Get()) Build();
    Show();
    // Stepping drew the frame; a paused one is drawn as it stands, with the controls' news.
    if (paused_ || play_.done()) engine_.backend().Draw(engine_);
    if (!paused_ && !play_.done()) engine_.RequestFrame();
  }

 private:
  struct Control {
    std::string caption;
    std::function<void()> act;
    ObjectRef object;
    Text* label = nullptr;
  };

  void NextTurn() {
    paused_ = true;
    play_.StepToNextTurn();
  }

  void Build() {
    Scene* s = engine_.scenes.active();
    if (!s) return;
    controls_.clear();
    auto add = [this](const char* caption, std::function<void()> act) {
      Control c;
      c.caption = caption;
      c.act = std::move(act);
      controls_.push_back(std::move(c));
    };
    add("暂停", [this] { paused_ = !paused_; });
    add("1x", [this] { speed_ = 1; });
    add("4x", [this] { speed_ = 4; });
    add("16x", [this] { speed_ = 16; });
    add("下一回合", [this] { NextTurn(); });
    std::vector<std::string> captions;
    for (const Control& c : controls_) captions.push_back(c.caption);
    const ReplayControls made = MakeReplayControls(*s, captions);
    root_ = ObjectRef(made.root);
    for (size_t i = 0; i < controls_.size() && i < made.buttons.size(); ++i) {
      controls_[i].object = ObjectRef(made.buttons[i]);
      if (Transform* t = made.buttons[i]->transform.Find("ReplayControlText" + std::to_string(i)))
        controls_[i].label = t->gameObject()->GetComponent<Text>();
    }
    status_ = made.caption;
  }

  void Press(Vec2 canvas) {
    // The second press of a double click is one intent with the first: one pause, one turn.
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (now - lastPress_ < Input::kOneIntentSeconds) return;
    for (Control& c : controls_) {
      GameObject* o = c.object.Get();
      if (!o) continue;
      const ui::Rect r = ui::RectOf(*o);
      if (std::abs(canvas.x - r.centre.x) <= r.size.x / 2 && std::abs(canvas.y - r.centre.y) <= r.size.y / 2) {
        if (AudioManager* a = AudioManager::Alive()) a->PlaySFX("click");
        lastPress_ = now;
        c.act();
        return;
      }
    }
  }

  void Show() {
    if (controls_.empty()) return;
    if (controls_[0].label) controls_[0].label->text = paused_ ? "继续" : "暂停";
    for (int i = 1; i <= 3; ++i) {
      const int speed = i == 1 ? 1 : i == 2 ? 4 : 16;
      if (GameObject* o = controls_[i].object.Get())
        if (auto* img = o->GetComponent<Image>()) img->color.a = speed == speed_ ? 1.0f : 0.55f;
    }
    if (!status_) return;
    if (play_.partedAtTurn()) status_->text = "回放与记录不符：第" + std::to_string(play_.partedAtTurn()) + "回合";
    else if (play_.done()) status_->text = "回放结束";
    else status_->text = "回放 第" + std::to_string(play_.turn() + 1) + "回合";
  }

  Engine& engine_;
  ReplayPlayback& play_;
  std::vector<Control> controls_;
  ObjectRef root_;
  Text* status_ = nullptr;
  int speed_ = 1;
  bool paused_ = false;
  double lastPress_ = -1e9;
};

}  // namespace

int RunReplayWindow(Engine& engine, const Options& o, std::shared_ptr<ReplayRecorder> recorder) {
  std::string error;
  auto r = ReadReplay(o.replay, FC_VERSION, replay::SettingsHash(engine.resources.root()), &error);
  if (!r) {
    std::cerr << "farcorner: " << error << "\n";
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
