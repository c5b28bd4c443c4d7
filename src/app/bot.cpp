#include "app/bot.h"

#include <algorithm>
#include <optional>
#include <set>
#include <cmath>
#include <string_view>
#include <vector>

#include "actors/enemy.h"
#include "actors/player.h"
#include "game/game_manager.h"
#include "game/replay_recorder.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "world/my_data.h"
#include "world/save_data.h"

namespace fc::app {

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int64_t kFramesPerTurnCap = 60 * 60;  // a turn that takes a minute is stuck

Button* FindButton(const std::string& name) {
  GameObject* o = Engine::Current().scenes.Find(name);
  return o ? o->GetComponent<Button>() : nullptr;
}

bool Press(const std::string& name) {
  Button* b = FindButton(name);
  return b && b->Click();
}

bool Visible(GameObject* o) { return o && o->activeInHierarchy(); }

struct View {
  GameManager* gm = nullptr;
  Player* player = nullptr;
  Vec2 me;
  std::vector<Vec2> enemies, food, cure;
  std::vector<int> enemyHits;  // strikes each enemy still takes
  bool hasExit = false;
  Vec2 exit;
  bool hasArrow[4] = {false, false, false, false};  // up, down, left, right
  Vec2 arrow[4];
};

// Exact name and tag tests that leave at the length or the first letter, which is where
// nearly every object of a scene differs: the bot reads the board every frame.
bool Is(const std::string& s, std::string_view what) {
  return s.size() == what.size() && !s.empty() && s[0] == what[0] && s.compare(what) == 0;
}

enum class Kind { kNone, kPlayer, kEnemy, kFood, kCure, kExit, kUpArrow, kDownArrow, kLeftArrow, kRightArrow };

Kind KindOf(const GameObject& o) {
  if (Is(o.name, "Player")) return Kind::kPlayer;
  if (Is(o.tag, "Enemy")) return Kind::kEnemy;
  if (Is(o.tag, "Food")) return Kind::kFood;
  if (Is(o.tag, "Cure")) return Kind::kCure;
  if (Is(o.name, "Exit")) return Kind::kExit;
  if (Is(o.name, "UpArrow")) return Kind::kUpArrow;
  if (Is(o.name, "DownArrow")) return Kind::kDownArrow;
  if (Is(o.name, "LeftArrow")) return Kind::kLeftArrow;
  if (Is(o.name, "RightArrow")) return Kind::kRightArrow;
  return Kind::kNone;
}

// The board as the bot sees it. Without `full` only the game manager and the player (the
// frames the bot waits through); with it also the enemies, pick-ups, exit and arrows.
View Look(bool full = true) {
  View v;
  v.gm = GameManager::Instance();
  Engine::Current().scenes.ForEachObject([&](GameObject& o) {
    const Kind kind = full ? KindOf(o) : (Is(o.name, "Player") ? Kind::kPlayer : Kind::kNone);
    if (kind == Kind::kNone || o.destroyPending() || !o.activeInHierarchy()) return;
    Vec2 p = o.transform.position().xy();
    switch (kind) {
      case Kind::kPlayer:
        v.player = o.GetComponent<Player>();
        v.me = p;
        break;
      case Kind::kEnemy: {
        v.enemies.push_back(p);
        const Enemy* e = o.GetComponent<Enemy>();
        const int hp = e ? e->HP : 100;
        const int dmg = std::max(1, static_cast<int>(MyData::Instance().playerAttack));
        v.enemyHits.push_back(std::max(1, (hp + dmg - 1) / dmg));
        break;
      }
      case Kind::kFood:
        v.food.push_back(p);
        break;
      case Kind::kCure:
        v.cure.push_back(p);
        break;
      case Kind::kExit:
        v.hasExit = true;
        v.exit = p;
        break;
      default: {
        const int i = static_cast<int>(kind) - static_cast<int>(Kind::kUpArrow);
        v.hasArrow[i] = true;
        v.arrow[i] = p;
        break;
      }
    }
  });
  return v;
}

int Manhattan(Vec2 a, Vec2 b) { return static_cast<int>(std::fabs(a.x - b.x) + std::fabs(a.y - b.y)); }

class Bot {
 public:
  Bot(Engine& e, int maxTurns, const std::function<void()>& afterTurn)
      : engine_(e), maxTurns_(maxTurns), afterTurn_(afterTurn) {}

  BotResult Play(uint64_t seed, bool continueGame) {
    result_.seed = seed;
    engine_.random.Seed(seed);
    if (ReplayRecorder* r = ReplayRecorder::Current()) r->MarkRunStart();
    StartFromMenu(continueGame);
    int64_t turnStart = frames_;
    bool savedHere = false;
    int lastMapCount = -1;
    while (true) {
      View v = Look(false);
      if (!v.gm || !v.gm->started()) {
        Step();
        if (frames_ - turnStart > kFramesPerTurnCap) return Finish("turn_limit");
        continue;
      }
      if (GameManager::WinningTheGame()) return Finish("won");
      if (v.gm->HP() == 0) return Finish("dead");
      if (turns_ >= maxTurns_) return Finish("turn_limit");
      if (Visible(v.gm->NextMapPanel)) {
        if (Visible(v.gm->nextMapConfirmButton)) {
          Press("NextMapConfirmButton");
          savedHere = false;
        } else {
          Press("NextMapCancelButton");
        }
        Step();
        continue;
      }
      if (!Idle(v)) {
        Step();
        if (frames_ - turnStart > kFramesPerTurnCap) return Finish("turn_limit");
        continue;
      }
      turnStart = frames_;
      // A real save after every journey, through the menu like a player.
      int maps = static_cast<int>(SaveData::Instance().mainMapDatas.size());
      if (!savedHere || maps != lastMapCount) {
        savedHere = true;
        lastMapCount = maps;
        if (Press("MenuButton")) {
          Step();
          Press("SaveGameButton");
          Step();
          continue;
        }
      }
      Act(Look());
    }
  }

 private:
  void Step() {
    engine_.Step(kStep);
    ++frames_;
  }

  void StartFromMenu(bool continueGame) {
    engine_.scenes.LoadNow("MainMenu");
    Step();
    if (continueGame) {
      Press("ContinueGameButton");
    } else if (Press("NewGameButton")) {
      Step();
      // Whichever question the menu asks: no tutorial, yes to a fresh game.
      Press("TutorialCancelButton");
      Press("NewGameConfirmButton");
    }
    for (int i = 0; i < 10 && SceneManager::ActiveSceneName() != "Main"; ++i) Step();
    if (SceneManager::ActiveSceneName() != "Main") {
      // No menu to go through (or it refused): start the game scene directly.
      if (!continueGame) SaveData::SetInstance(nullptr);
      engine_.scenes.LoadNow("Main");
    }
    Step();
  }

  bool Idle(const View& v) const {
    if (!GameManager::inputValidity || !v.gm->MyTurn() || !v.player) return false;
    if (v.player->attackCd != 0 || v.player->RunningTaskCount() > 0) return false;
    for (GameObject* p : {v.gm->FloatingMenuPanel, v.gm->MapPanel, v.gm->NextMapPanel, v.gm->WinningPanel,
                          v.gm->GameOverPanel})
      if (Visible(p)) return false;
    return true;
  }

  void EndTurn() {
    Press("EndTurnButton");
    // Warned that the turn may be the last: with nothing better to do, end it anyway.
    if (Visible(Engine::Current().scenes.Find("EndTurnQuestionPanel"))) Press("EndTurnYesButton");
    ++turns_;
    Step();
    // Wait for the enemies to hand back.
    for (int64_t i = 0; i < kFramesPerTurnCap && !GameManager::inputValidity; ++i) Step();
    if (afterTurn_) afterTurn_();
  }

  void Tap(Vec2 cell) {
    engine_.input.QueueTapAtWorld(cell);
    Step();
    Step();
  }

  // Where this map's way to the exit starts: the exit itself, or the arrow towards it.
  std::vector<Vec2> Goals(const View& v) const {
    std::vector<Vec2> out;
    if (v.hasExit) out.push_back(v.exit);
    const SaveData& s = SaveData::Instance();
    const MyData& d = MyData::Instance();
    int dx = d.mapSizeX - 1 - s.nowPositionInMapIntX, dy = d.mapSizeY - 1 - s.nowPositionInMapIntY;
    bool rightFirst = dx >= dy;
    int first = rightFirst ? 3 : 0, second = rightFirst ? 0 : 3;
    const int x = s.nowPositionInMapIntX, y = s.nowPositionInMapIntY;
    auto leadsTo = [&](int i) {
      static const int dx[4] = {0, 0, -1, 1}, dy[4] = {1, -1, 0, 0};
      return std::make_pair(x + dx[i], y + dy[i]);
    };
    // Maps whose ways on were walled off are only worth a visit when nothing else is left.
    for (bool allowDeadEnds : {false, true}) {
      for (int i : {first, second})
        if (v.hasArrow[i] && (allowDeadEnds || !deadEnds_.count(leadsTo(i)))) out.push_back(v.arrow[i]);
      if (deadEnds_.count({x, y}))
        for (int i : {2, 1})
          if (v.hasArrow[i]) out.push_back(v.arrow[i]);
      if (!out.empty()) break;
    }
    return out;
  }

  void Act(const View& v) {
    const int spend = MyData::Instance().actionSpend;
    const int act = v.gm->Action();
    if (act < spend) return EndTurn();
    // Strike what stands next to us.
    for (Vec2 e : v.enemies)
      if (Manhattan(e, v.me) == 1) return TapOrEnd(e, v);
    // Eat or heal when it is worth the walk.
    if (v.gm->HP() < 85)
      if (const Vec2* c = Nearest(v, v.cure)) return TapOrEnd(*c, v);
    if (const std::optional<Vec2> side = SideToMeet(v, spend, act)) return TapOrEnd(*side, v);
    if (v.gm->Food() < 80 || v.gm->HP() < 60)
      if (const Vec2* f = Nearest(v, v.food)) return TapOrEnd(*f, v);
    if (HeadForGoal(v, spend, act)) return;
    // Boxed in: remember this map as a dead end (a way back opens), and wait.
    deadEnds_.insert({SaveData::Instance().nowPositionInMapIntX, SaveData::Instance().nowPositionInMapIntY});
    EndTurn();
  }

  // The one of `list` with the shortest walk there, if any can be walked to.
  const Vec2* Nearest(const View& v, const std::vector<Vec2>& list) const {
    const Vec2* best = nullptr;
    size_t bestLen = 1000;
    for (const Vec2& p : list) {
      auto path = v.player->Pathfinding(v.me, p);
      if (path.size() >= 2 && path.size() < bestLen) {
        bestLen = path.size();
        best = &p;
      }
    }
    return best;
  }

  // Meet a close enemy on our terms: the cell beside it to walk to, while the action left
  // after the walk still strikes it down.
  std::optional<Vec2> SideToMeet(const View& v, int spend, int act) const {
    const Vec2* best = nullptr;
    size_t bestLen = 1000;
    Vec2 bestCell;
    int bestHits = 3;
    for (size_t k = 0; k < v.enemies.size(); ++k) {
      const Vec2& e = v.enemies[k];
      if (Manhattan(e, v.me) > 5) continue;
      for (Vec2 side : {Vec2{e.x, e.y + 1}, Vec2{e.x - 1, e.y}, Vec2{e.x + 1, e.y}, Vec2{e.x, e.y - 1}}) {
        auto path = v.player->Pathfinding(v.me, side);
        if (path.size() >= 2 && path.size() < bestLen) {
          bestLen = path.size();
          best = &e;
          bestCell = side;
          bestHits = v.enemyHits[k];
        }
      }
    }
    if (best && static_cast<int>(bestLen - 1) * spend + bestHits * spend <= act) return bestCell;
    return std::nullopt;
  }

  // On towards the exit or the arrow that leads to it; false when no goal can be walked to.
  bool HeadForGoal(const View& v, int spend, int act) {
    for (Vec2 g : Goals(v)) {
      if (g == v.me) {
        // On the arrow: travel when it can be paid, else gather action first.
        if (act >= MyData::Instance().nextMapSpend) TapOrEnd(v.me, v);
        else EndTurn();
        return true;
      }
      auto path = v.player->Pathfinding(v.me, g);
      if (path.size() >= 2) {
        int steps = static_cast<int>(path.size()) - 1;
        // Arrive with enough left to travel on, unless the walk is long anyway.
        if (!v.hasExit && act - steps * spend < MyData::Instance().nextMapSpend && steps * spend <= 100 - 50 &&
            act < 100)
          EndTurn();
        else
          TapOrEnd(g, v);
        return true;
      }
    }
    return false;
  }

  void TapOrEnd(Vec2 cell, const View& v) {
    const Vec2 before = v.me;
    const int actBefore = v.gm->Action();
    Tap(cell);
    // A costly walk is shown first: a player who meant it taps the same cell again.
    if (const View now = Look(false); now.player && now.player->PreviewCell() == cell) Tap(cell);
    // Wait for the walk or the strike to finish.
    for (int i = 0; i < kFramesPerTurnCap; ++i) {
      View now = Look(false);
      if (!now.gm || !now.player || Idle(now) || Visible(now.gm->NextMapPanel) || GameManager::WinningTheGame() ||
          now.gm->HP() == 0)
        break;
      Step();
    }
    View after = Look(false);
    if (after.gm && after.player && after.me == before && after.gm->Action() == actBefore &&
        !Visible(after.gm->NextMapPanel) && Idle(after))
      EndTurn();  // the tap changed nothing: do not try it forever
  }

  BotResult Finish(const char* end) {
    if (ReplayRecorder* r = ReplayRecorder::Current()) r->EndRun(end);
    const SaveData& s = SaveData::Instance();
    result_.won = std::string(end) == "won";
    result_.end = end;
    result_.turns = turns_;
    result_.mapsVisited = static_cast<int>(s.mainMapDatas.size());
    result_.worldX = s.nowPositionInMapIntX;
    result_.worldY = s.nowPositionInMapIntY;
    result_.hp = s.playerHp;
    result_.food = s.playerFood;
    result_.action = s.playerAction;
    result_.frames = frames_;
    return result_;
  }

  Engine& engine_;
  int maxTurns_;
  std::function<void()> afterTurn_;
  BotResult result_;
  int turns_ = 0;
  int64_t frames_ = 0;
  std::set<std::pair<int, int>> deadEnds_;  // world cells whose ways on were out of reach
};

}  // namespace

BotResult PlayGame(Engine& engine, uint64_t seed, bool continueGame, int maxTurns,
                   const std::function<void()>& afterTurn) {
  Bot bot(engine, maxTurns, afterTurn);
  return bot.Play(seed, continueGame);
}

std::string ToJson(const BotResult& r) {
  using std::to_string;
  return "{\"seed\": " + to_string(r.seed) + ", \"won\": " + (r.won ? "true" : "false") +
         ", \"turns\": " + to_string(r.turns) + ", \"maps_visited\": " + to_string(r.mapsVisited) +
         ", \"world\": [" + to_string(r.worldX) + ", " + to_string(r.worldY) + "], \"hp\": " + to_string(r.hp) +
         ", \"food\": " + to_string(r.food) + ", \"action\": " + to_string(r.action) +
         ", \"frames\": " + to_string(r.frames) + ", \"end\": \"" + r.end + "\"}";
}

}  // namespace fc::app
