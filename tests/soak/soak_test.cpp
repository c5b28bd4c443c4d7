// The bot plays 200 games over fixed seeds (played out in the plain build, cut to 30 turns
// under the sanitizers, see MaxTurns), each then continued from its save file; after every
// one of its turns the world must still be sound: stats in range and agreed between the
// screen and the world save, one map record per world cell, one player on a whole cell, no
// enemy on the player's cell, the enemies' turn handed back in bounded time, the difficulty
// of the world position, and a save that reads back as the very same world save.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/bot.h"
#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_manager.h"
#include "support/game_harness.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "grid/my_util_grid.h"
#include "world/my_util.h"
#include "world/role.h"
#include "world/save_data.h"
#include "world/save_file.h"

namespace fc {
namespace {

constexpr uint64_t kFirstSeed = 1;
constexpr int kShards = 8;
constexpr int kGamesPerShard = 25;  // 200 games in all
// Turns per game: each costs about a hundred frames. The plain build plays the games out (the
// bot wins or dies well within 150 turns); the sanitizer build is slow, so its games stop at
// 30 turns. FC_SOAK_MAX_TURNS sets another cap.
#if defined(__SANITIZE_ADDRESS__)
#define FC_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FC_SOAK_SANITIZED 1
#endif
#endif
#ifdef FC_SOAK_SANITIZED
constexpr int kDefaultMaxTurns = 30;
#else
constexpr int kDefaultMaxTurns = 150;
#endif
// Then the game is continued from its save file for a few turns: the menu's continue loads
// the save and the map builder restores the current map from its record.
constexpr int kContinuedTurns = 3;
int MaxTurns() {
  static const int n = [] {
    const char* v = std::getenv("FC_SOAK_MAX_TURNS");
    const int parsed = v ? std::atoi(v) : 0;
    return parsed > 0 ? parsed : kDefaultMaxTurns;
  }();
  return n;
}
// The longest enemies' turn allowed, in 1/60 s frames. An enemy walks at most its action
// points (4) at 2 cells a second and strikes once a half second: about 2.5 s each; a map
// holds a handful. Twenty seconds of game time means a turn that never hands back.
constexpr int kMaxEnemyTurnFrames = 60 * 20;
// Where the checks save their copy, beside the game's own save.
constexpr const char* kCheckFile = "soak-check";

bool WholeCell(Vec3 p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && p.x == std::trunc(p.x) && p.y == std::trunc(p.y) && p.z == 0;
}

std::string Str(Vec3 p) {
  std::ostringstream o;
  o << "(" << p.x << ", " << p.y << ", " << p.z << ")";
  return o.str();
}

// What a save keeps of each record, compared exactly (positions bit for bit); empty when equal.
bool Same(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool Same(Vec3Int a, Vec3Int b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
template <class R>
bool SameRecord(const R& a, const R& b) {
  return a.path == b.path && Same(a.position, b.position) && a.name == b.name && a.ID == b.ID;
}
bool SameRecord(const Role& a, const Role& b) {
  return a.path == b.path && Same(a.position, b.position) && a.name == b.name && a.tag == b.tag && a.ID == b.ID &&
         a.hp == b.hp;
}
template <class R>
std::string DiffersList(const char* what, const std::vector<std::shared_ptr<R>>& a,
                        const std::vector<std::shared_ptr<R>>& b) {
  if (a.size() != b.size())
    return std::string(what) + ": " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i)
    if (!a[i] || !b[i] || !SameRecord(*a[i], *b[i])) return std::string(what) + "[" + std::to_string(i) + "]";
  return {};
}
std::string Differs(const MainMapData& a, const MainMapData& b) {
  const std::string at = "map (" + std::to_string(a.xInMap) + ", " + std::to_string(a.yInMap) + ") ";
  if (a.xInMap != b.xInMap || a.yInMap != b.yInMap) return at + "world cell";
  for (std::string why : {DiffersList("weathers", a.weathers, b.weathers), DiffersList("floors", a.floors, b.floors),
                          DiffersList("walls", a.walls, b.walls), DiffersList("roles", a.roles, b.roles),
                          DiffersList("landmarks", a.landmarks, b.landmarks), DiffersList("items", a.items, b.items)})
    if (!why.empty()) return at + why;
  return {};
}
std::string Differs(const SaveData& a, const SaveData& b) {
  if (a.nowLevelDifficulty != b.nowLevelDifficulty || !Same(a.playerPosition, b.playerPosition) ||
      a.nowPositionInMapIntX != b.nowPositionInMapIntX || a.nowPositionInMapIntY != b.nowPositionInMapIntY ||
      a.playerHp != b.playerHp || a.playerFood != b.playerFood || a.playerAction != b.playerAction)
    return "the header fields";
  if (a.mainMapDatas.size() != b.mainMapDatas.size()) return "the number of map records";
  for (size_t i = 0; i < a.mainMapDatas.size(); ++i) {
    if (!a.mainMapDatas[i] || !b.mainMapDatas[i]) return "a null map record";
    if (std::string why = Differs(*a.mainMapDatas[i], *b.mainMapDatas[i]); !why.empty()) return why;
  }
  return {};
}

// Counts the frames of each enemies' turn from the engine's per-frame hook.
struct EnemyTurnClock {
  int run = 0;
  int longest = 0;
  void Frame() {
    if (SceneManager::ActiveSceneName() != "Main") {
      run = 0;
      return;
    }
    GameManager* gm = GameManager::Instance();
    run = gm && gm->EnemyTurn() ? run + 1 : 0;
    longest = std::max(longest, run);
  }
};

// The checks of one game; problems are gathered, with the seed and turn, and reported once.
class TurnChecks {
 public:
  explicit TurnChecks(uint64_t seed) : seed_(seed) {}

  void AfterTurn(const EnemyTurnClock& clock) {
    ++turn_;
    GameManager* gm = GameManager::Instance();
    if (!gm) return Fail("no game manager when the player's turn came back");
    SaveData& s = SaveData::Instance();
    const MyData& d = MyData::Instance();

    // The enemies' turn handed back (a dead player's game may stop in the middle of it).
    if (gm->HP() > 0 && (!GameManager::inputValidity || !gm->MyTurn() || gm->EnemyTurn()))
      Fail("the enemies' turn did not hand back");
    if (clock.run > kMaxEnemyTurnFrames || clock.longest > kMaxEnemyTurnFrames)
      Fail("an enemies' turn took " + std::to_string(clock.longest) + " frames");

    // Stats: in range, and the screen and the world save agree.
    const std::pair<const char*, std::pair<int, int>> stats[] = {
        {"HP", {gm->HP(), s.playerHp}},
        {"food", {gm->Food(), s.playerFood}},
        {"action", {gm->Action(), s.playerAction}}};
    for (const auto& [name, v] : stats) {
      if (v.first < 0 || v.first > 100) Fail(std::string(name) + " out of 0..100: " + std::to_string(v.first));
      if (v.first != v.second)
        Fail(std::string(name) + " differs: screen " + std::to_string(v.first) + ", save " + std::to_string(v.second));
    }

    // The world: a position inside it, its difficulty, one record per world cell.
    const int X = s.nowPositionInMapIntX, Y = s.nowPositionInMapIntY;
    if (X < 0 || X >= d.mapSizeX || Y < 0 || Y >= d.mapSizeY)
      Fail("world position (" + std::to_string(X) + ", " + std::to_string(Y) + ") outside the world");
    if (s.nowLevelDifficulty != 1 + X + Y)
      Fail("difficulty " + std::to_string(s.nowLevelDifficulty) + " on world cell (" + std::to_string(X) + ", " +
           std::to_string(Y) + ")");
    std::set<std::pair<int, int>> cells;
    for (const auto& m : s.mainMapDatas) {
      if (!m) {
        Fail("a null map record");
        continue;
      }
      if (!cells.insert({m->xInMap, m->yInMap}).second)
        Fail("two map records of world cell (" + std::to_string(m->xInMap) + ", " + std::to_string(m->yInMap) + ")");
    }
    const int index = s.GetIndexOfNowMainMapData();
    if (index < 0) return Fail("no map record of the world position");
    const MainMapData& map = *s.mainMapDatas[static_cast<size_t>(index)];

    // One player, on a whole cell of the grid, where its scene object stands.
    int players = 0;
    Vec3 me;
    for (const auto& r : map.roles) {
      if (!r) {
        Fail("a null role record");
        continue;
      }
      if (r->name == "Player") {
        ++players;
        me = r->position;
      }
    }
    if (players != 1) return Fail(std::to_string(players) + " player records on the current map");
    if (!WholeCell(me) || !MyUtil::inGrid(me)) Fail("player record at " + Str(me) + ", not a cell of the grid");
    int playerObjects = 0;
    Engine::Current().scenes.ForEachObject([&](GameObject& o) {
      if (o.name == "Player" && o.activeInHierarchy() && !o.destroyPending()) {
        ++playerObjects;
        if (!(o.transform.position() == me))
          Fail("player object at " + Str(o.transform.position()) + ", its record at " + Str(me));
      }
    });
    if (playerObjects != 1) Fail(std::to_string(playerObjects) + " player objects in the scene");

    // Enemies: alive ones stand where their records say, never on the player's cell nor on
    // one another's.
    std::set<std::pair<float, float>> enemyCells;
    for (const auto& r : map.roles) {
      if (!r || r->name == "Player" || r->hp <= 0) continue;
      if (!WholeCell(r->position)) Fail(r->name + " record at " + Str(r->position) + ", not a whole cell");
      if (r->position == me) Fail(r->name + " record on the player's cell " + Str(me));
      if (!enemyCells.insert({r->position.x, r->position.y}).second)
        Fail(r->name + " record shares the cell " + Str(r->position) + " with another enemy");
      if (GameObject* go = r->go.Get(); go && !go->destroyPending() && !(go->transform.position() == r->position))
        Fail(r->name + " object at " + Str(go->transform.position()) + ", its record at " + Str(r->position));
    }
    const int blocking = LayerMask::NameToLayer("Collider");
    Engine::Current().scenes.ForEachObject([&](GameObject& o) {
      if (o.tag == "Enemy" && o.layer == blocking && o.activeInHierarchy() && !o.destroyPending() &&
          o.transform.position() == me)
        Fail(o.name + " object on the player's cell " + Str(me));
    });

    RoundTrip(s, map);
  }

  // A save now reads back as the same world save: every field a save keeps compares equal
  // (which also makes the texts equal). Serialising the whole world save every turn would
  // cost more than the game itself in the sanitizer build, so the header and the current map
  // go through the serialiser every turn, and the whole world save goes through the file
  // (written atomically by the storage, read by the game's loader) whenever a map is
  // entered; its loaded copy then stands for the maps left behind, which must not change
  // until the player comes back.
  void RoundTrip(const SaveData& s, const MainMapData& map) {
    const std::pair<int, int> here{map.xInMap, map.yInMap};
    // Whatever the player saves now must load again.
    if (std::string why = SaveFile::WhyUnplayable(s); !why.empty()) Fail("a save now would be refused: " + why);
    if (!whole_ || here != lastCell_ || s.mainMapDatas.size() != whole_->mainMapDatas.size()) {
      lastCell_ = here;
      std::optional<std::string> text = SaveFile::ToJson(s);
      if (!text) return Fail("the world save cannot be written");
      if (!Engine::Current().storage.WriteAtomic(kCheckFile, *text)) return Fail("the save cannot be stored");
      whole_ = MyUtil::LoadFromJson<SaveData>(kCheckFile);
      if (!whole_) return Fail("the save just written does not load");
      if (std::string why = Differs(s, *whole_); !why.empty()) Fail("the save just written loads differently: " + why);
      return;
    }
    SaveData part;
    part.nowLevelDifficulty = s.nowLevelDifficulty;
    part.playerPosition = s.playerPosition;
    part.nowPositionInMapIntX = s.nowPositionInMapIntX;
    part.nowPositionInMapIntY = s.nowPositionInMapIntY;
    part.playerHp = s.playerHp;
    part.playerFood = s.playerFood;
    part.playerAction = s.playerAction;
    for (const auto& m : s.mainMapDatas)
      if (m && m->xInMap == here.first && m->yInMap == here.second) part.mainMapDatas.push_back(m);
    std::optional<std::string> text = SaveFile::ToJson(part);
    if (!text) return Fail("the world save cannot be written");
    std::shared_ptr<SaveData> back = SaveFile::FromJson(*text);
    if (!back) return Fail("the world save does not read back");
    if (std::string why = Differs(part, *back); !why.empty()) Fail("the world save reads back differently: " + why);
    // The maps left behind, against their copy from the file.
    for (const auto& m : s.mainMapDatas) {
      if (!m || (m->xInMap == here.first && m->yInMap == here.second)) continue;
      auto kept = whole_->GetMainMapDataByXY(m->xInMap, m->yInMap);
      if (!kept) {
        Fail("a map record appeared without a journey");
        continue;
      }
      if (std::string why = Differs(*m, *kept); !why.empty()) Fail("a map left behind changed: " + why);
    }
  }

  void Fail(const std::string& what) {
    ++failures_;
    if (messages_.size() < 8)
      messages_.push_back("seed " + std::to_string(seed_) + ", turn " + std::to_string(turn_) + ": " + what);
  }
  int failures() const { return failures_; }
  int turns() const { return turn_; }
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  uint64_t seed_;
  std::shared_ptr<SaveData> whole_;  // the whole world save as last read from the file
  std::pair<int, int> lastCell_{-1, -1};
  int turn_ = 0;
  int failures_ = 0;
  std::vector<std::string> messages_;
};

// The games are split into shards, so that ctest runs them side by side.
class Soak : public ::testing::TestWithParam<int> {};

TEST_P(Soak, BotGamesKeepTheWorldSoundAfterEveryTurn) {
  const auto t0 = std::chrono::steady_clock::now();
  const uint64_t first = kFirstSeed + static_cast<uint64_t>(GetParam() * kGamesPerShard);
  int won = 0, dead = 0, limited = 0, turns = 0, maps = 0, longestEnemyTurn = 0, longestGame = 0;
  int64_t frames = 0;
  for (uint64_t seed = first; seed < first + kGamesPerShard; ++seed) {
    // The clock outlives the engine that calls it.
    EnemyTurnClock clock;
    TurnChecks checks(seed);
    test::GameHarness h(seed);
    h.engine().AddAfterTasksHook([&clock](Engine&) { clock.Frame(); });
    app::BotResult r = app::PlayGame(h.engine(), seed, false, MaxTurns(), [&] { checks.AfterTurn(clock); });
    // The bot stops only for these; a turn it could not finish ends as "turn_limit" early.
    EXPECT_TRUE(r.end == "won" || r.end == "dead" || (r.end == "turn_limit" && r.turns >= MaxTurns()))
        << "seed " << seed << ": " << app::ToJson(r);
    const int played = checks.turns();
    EXPECT_GT(played, 0) << "seed " << seed << ": no turn was checked";
    if (r.end != "won") {
      ASSERT_TRUE(MyUtil::hasSaveFile()) << "seed " << seed << ": the bot's game left no save";
      app::BotResult c = app::PlayGame(h.engine(), seed, true, kContinuedTurns, [&] { checks.AfterTurn(clock); });
      EXPECT_TRUE(c.end == "won" || c.end == "dead" || (c.end == "turn_limit" && c.turns >= kContinuedTurns))
          << "seed " << seed << ", continued: " << app::ToJson(c);
      EXPECT_GT(checks.turns(), played) << "seed " << seed << ": no turn of the continued game was checked";
      frames += c.frames;
      turns += c.turns;
    }
    EXPECT_EQ(checks.failures(), 0) << [&] {
      std::string all;
      for (const std::string& m : checks.messages()) all += m + "\n";
      return all + std::to_string(checks.failures()) + " problems in all";
    }();
    won += r.end == "won";
    dead += r.end == "dead";
    limited += r.end == "turn_limit";
    turns += r.turns;
    longestGame = std::max(longestGame, r.turns);
    maps += r.mapsVisited;
    frames += r.frames;
    longestEnemyTurn = std::max(longestEnemyTurn, clock.longest);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("soak seeds %llu..%llu: %d won, %d dead, %d at the turn limit; %d turns (longest game %d), %d maps, "
              "%lld frames; longest enemies' turn %d frames; %.1f s\n",
              static_cast<unsigned long long>(first), static_cast<unsigned long long>(first + kGamesPerShard - 1), won,
              dead, limited, turns, longestGame, maps, static_cast<long long>(frames), longestEnemyTurn, seconds);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Soak, ::testing::Range(0, kShards));

}  // namespace
}  // namespace fc
