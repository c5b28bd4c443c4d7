#include "grid/step_probe.h"
#include "actors/board_hints.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "actors/path_search.h"
#include "grid/enemy_probes.h"
#include "game/current_map.h"
#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/tilemap/tilemap.h"
#include "platform/ui/ui.h"
#include "world/create_asset_menu_role.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "grid/my_util_grid.h"
#include "world/role.h"
#include "world/save_data.h"

namespace fc {

namespace {

constexpr int kMaxSteps = 21;  // the path search's reach
constexpr int kReachOrder = 2;  // over the floor, arrows and walls, under items and actors
const Color kReachTint{0.62f, 0.92f, 1.0f, 0.85f};
// The danger outline: a light line on a dark one, so it reads on grass, brick and the door
// step alike. Widths in cells.
const Color kOutlineDark{0.10f, 0.04f, 0.04f, 0.9f};
const Color kOutlineLight{1.0f, 0.36f, 0.26f, 1.0f};
constexpr float kOutlineDarkWidth = 0.13f, kOutlineLightWidth = 0.05f;

// Enemies keep their own colour, so two overlapping threats stay apart.
Color ThreatTint(const std::string& name) {
  if (name == "Zombie") return {0.50f, 0.95f, 0.36f, 0.9f};
  if (name == "Wolf") return {1.0f, 0.58f, 0.26f, 0.9f};
  return {1.0f, 0.32f, 0.30f, 0.9f};
}

// Exact, and out at the length or the first letter, where nearly every object differs: the
// marks look over the whole scene every frame of the player's turn.
bool Is(const std::string& s, std::string_view what) {
  return s.size() == what.size() && !s.empty() && s[0] == what[0] && s.compare(what) == 0;
}

bool IsArrow(const GameObject& o) {
  return Is(o.tag, "Landmark") &&
         (Is(o.name, "UpArrow") || Is(o.name, "DownArrow") || Is(o.name, "LeftArrow") || Is(o.name, "RightArrow"));
}

Vec2 CellOf(const GameObject& o) { return MyUtil::GetIntPosition(o.transform.position()).xy(); }

// Breadth-first distances from a cell by the walker's own step test, up to `limit` steps
// (at most the path search's reach), in a flat table round the cell.
class Distances {
 public:
  static constexpr int kR = kMaxSteps, kSide = 2 * kR + 1;
  // `enough(d, *this)`, asked once every cell within d steps is known, ends the walk early.
  template <class Step, class Enough = bool (*)(int, const Distances&)>
  Distances(Vec2 from, int limit, const Step& canStep,
            const Enough& enough = [](int, const Distances&) { return false; })
      : fx_(static_cast<int>(from.x)), fy_(static_cast<int>(from.y)) {
    std::fill(std::begin(d_), std::end(d_), int8_t{-1});
    limit = std::min(limit, kR);
    d_[Slot(0, 0)] = 0;
    int16_t lists[2][kSide * kSide];
    int16_t* frontier = lists[0];
    int16_t* next = lists[1];
    int frontierSize = 1;
    frontier[0] = static_cast<int16_t>(Slot(0, 0));
    constexpr int kFlags[4] = {2, 4, 6, 8};
    for (int d = 1; d <= limit && frontierSize > 0; ++d) {
      int nextSize = 0;
      for (int k = 0; k < frontierSize; ++k) {
        const int at = frontier[k];
        const Vec2 c = Cell(at);
        for (int f : kFlags) {
          const Vec2 n = MyUtil::GetNeighborVector2(c, f);
          const int slot = Slot(static_cast<int>(n.x) - fx_, static_cast<int>(n.y) - fy_);
          if (d_[slot] >= 0 || !canStep(Vec3(c), Vec3(n))) continue;
          d_[slot] = static_cast<int8_t>(d);
          next[nextSize++] = static_cast<int16_t>(slot);
        }
      }
      std::swap(frontier, next);
      frontierSize = nextSize;
      if (enough(d, *this)) break;
    }
  }
  // Steps to the cell, -1 when not reached (or not yet, when the walk was ended early).
  int At(Vec2 c) const {
    const int64_t x = static_cast<int64_t>(c.x) - fx_, y = static_cast<int64_t>(c.y) - fy_;
    if (x < -kR || x > kR || y < -kR || y > kR) return -1;
    return d_[Slot(static_cast<int>(x), static_cast<int>(y))];
  }
  // Every reached cell with its steps, by x and then y; with `within`, only cells at most that
  // many cells off on each axis (all that lie within that many steps).
  template <class F>
  void ForEach(F&& f, int within = kR) const {
    const int r = std::clamp(within, 0, kR);
    for (int x = -r; x <= r; ++x)
      for (int y = -r; y <= r; ++y)
        if (const int d = d_[Slot(x, y)]; d >= 0) f(Cell(Slot(x, y)), d);
  }

 private:
  static int Slot(int x, int y) { return (x + kR) * kSide + (y + kR); }
  Vec2 Cell(int slot) const {
    return {static_cast<float>(fx_ + slot / kSide - kR), static_cast<float>(fy_ + slot % kSide - kR)};
  }
  int fx_, fy_;
  int8_t d_[kSide * kSide];
};

// One value per cell of the grid and of the ring round it (no step of a search ends further
// out); Slot is null for any other cell.
template <class T>
class CellTable {
 public:
  CellTable() {
    const MyData& d = MyData::Instance();
    const int64_t x0 = -(int64_t{d.mainMapCols} / 2) - 1, x1 = int64_t{d.mainMapCols} / 2 + 1;
    const int64_t y0 = int64_t{d.mainMapYOffset} + (-int64_t{d.mainMapRows}) / 2 - 1;
    const int64_t y1 = int64_t{d.mainMapYOffset} + int64_t{d.mainMapRows} / 2;
    if (x1 < x0 || y1 < y0 || (x1 - x0 + 1) * (y1 - y0 + 1) > (1 << 20) || std::abs(x0) > (1 << 20) ||
        std::abs(y0) > (1 << 20))
      return;  // no table: every cell is beyond it
    x0_ = static_cast<int>(x0), y0_ = static_cast<int>(y0);
    w_ = static_cast<int>(x1 - x0 + 1), h_ = static_cast<int>(y1 - y0 + 1);
    v_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_), T{});
  }
  T* Slot(Vec2 c) {
    const float fx = c.x - static_cast<float>(x0_), fy = c.y - static_cast<float>(y0_);
    if (!(fx >= 0 && fx < static_cast<float>(w_) && fy >= 0 && fy < static_cast<float>(h_))) return nullptr;
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    if (static_cast<float>(ix) != fx || static_cast<float>(iy) != fy) return nullptr;
    return &v_[static_cast<size_t>(iy) * static_cast<size_t>(w_) + static_cast<size_t>(ix)];
  }
  const T* Slot(Vec2 c) const { return const_cast<CellTable*>(this)->Slot(c); }
  // Every cell whose value `keep` accepts, by x and then y.
  template <class Keep>
  void Collect(std::vector<Vec2>& out, const Keep& keep) const {
    for (int x = 0; x < w_; ++x)
      for (int y = 0; y < h_; ++y)
        if (keep(v_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)]))
          out.push_back({static_cast<float>(x0_ + x), static_cast<float>(y0_ + y)});
  }

 private:
  int x0_ = 0, y0_ = 0, w_ = 0, h_ = 0;
  std::vector<T> v_;
};

// How many enemies stand on each cell, so a step asks one table rather than every enemy; a
// short list holds any that stand beyond the table.
class StandingCount {
 public:
  int& operator[](Vec2 c) {
    if (int* slot = table_.Slot(c)) return *slot;
    for (auto& [cell, n] : beyond_)
      if (cell == c) return n;
    return beyond_.emplace_back(c, 0).second;
  }
  int At(Vec2 c) const {
    if (const int* slot = table_.Slot(c)) return *slot;
    for (const auto& [cell, n] : beyond_)
      if (cell == c) return n;
    return 0;
  }

 private:
  CellTable<int> table_;
  std::vector<std::pair<Vec2, int>> beyond_;
};

template <class Step>
std::vector<Vec2> CellsWithinBy(Vec2 from, int steps, const Step& canStep) {
  std::vector<Vec2> out;
  if (steps <= 0) return out;
  Distances(from, steps, canStep).ForEach([&](Vec2 c, int d) {
    if (d > 0) out.push_back(c);
  });
  return out;
}

template <class Step>
std::vector<Vec2> ThreatCellsBy(Vec2 from, int action, const Step& canStep) {
  std::vector<Vec2> out;
  if (action < 1) return out;
  // Past its action, the walk goes on only while some neighbour is still unreached and can
  // be reached at all: a cell that no step from its own neighbours enters (another enemy
  // stands on it) never is.
  constexpr int kFlags[4] = {2, 4, 6, 8};
  Vec2 open[4];
  int openCount = 0;
  for (int f : kFlags) {
    const Vec2 n = MyUtil::GetNeighborVector2(from, f);
    bool enterable = false;
    for (int g : kFlags)
      if (!enterable && canStep(Vec3(MyUtil::GetNeighborVector2(n, g)), Vec3(n))) enterable = true;
    if (enterable) open[openCount++] = n;
  }
  const Distances dist(from, kMaxSteps, canStep, [&](int d, const Distances& sofar) {
    if (d < action) return false;
    for (int k = 0; k < openCount; ++k)
      if (sofar.At(open[k]) < 0) return false;
    return true;
  });
  dist.ForEach(
      [&](Vec2 c, int d) {
        if (d > 0 && d <= action) out.push_back(c);
      },
      action);
  // A neighbour that no path reaches is still struck from where the enemy stands.
  for (int f : {2, 4, 6, 8}) {
    Vec2 n = MyUtil::GetNeighborVector2(from, f);
    if (MyUtil::inGrid(Vec3(n)) && dist.At(n) < 0) out.push_back(n);
  }
  std::sort(out.begin(), out.end(), [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return out;
}

}  // namespace

// What each step between neighbouring cells of the grid meets first, looking through the
// player only: worked out once for all the searches of one refresh (the player's, every
// enemy's and the forecast's), which see the world as it is at that moment. A search that
// looks through more than the player asks the world again only where the table met one of
// those.
class SharedSteps {
 public:
  explicit SharedSteps(BoxCollider2D* player)
      : player_(player), mask_(LayerMask::GetMask({"Collider"})), caster_(*Engine::Current().physics, mask_) {
    const MyData& d = MyData::Instance();
    // MyUtil::inGrid's edges, read once: every step of every search asks them.
    left_ = static_cast<float>(-(d.mainMapCols / 2)) - 0.5f;
    right_ = static_cast<float>(d.mainMapCols / 2) + 0.5f;
    bottom_ = static_cast<float>(d.mainMapYOffset + (-d.mainMapRows) / 2) - 0.5f;
    top_ = static_cast<float>(d.mainMapYOffset + d.mainMapRows / 2 - 1) + 0.5f;
    const int64_t x0 = -(d.mainMapCols / 2), x1 = d.mainMapCols / 2;
    const int64_t y0 = int64_t{d.mainMapYOffset} + (-d.mainMapRows) / 2, y1 = int64_t{d.mainMapYOffset} + d.mainMapRows / 2 - 1;
    if (x1 < x0 || y1 < y0 || (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCells || std::abs(x0) > (1 << 20) ||
        std::abs(y0) > (1 << 20))
      return;
    const int w = static_cast<int>(x1 - x0 + 1), h = static_cast<int>(y1 - y0 + 1);
    hits_.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    Collider2D* const ignore[1] = {player_};
    if (!caster_.StepHits(static_cast<int>(x0), static_cast<int>(y0), w, h, ignore, hits_)) {
      hits_.clear();
      return;
    }
    blocks_.resize(hits_.size());
    owners_.resize(hits_.size());
    for (size_t i = 0; i < hits_.size(); ++i) {
      owners_[i] = hits_[i] ? hits_[i]->gameObject() : nullptr;
      const std::string* tag = owners_[i] ? &owners_[i]->tag : nullptr;
      blocks_[i] = tag && (*tag == "Wall" || *tag == "Enemy");
    }
    x0_ = static_cast<float>(x0), y0_ = static_cast<float>(y0), w_ = w, h_ = h;
  }
  // The player's step test (MyUtil::CheckCanMove).
  bool PlayerStep(Vec3 a, Vec3 b) const {
    if (!InGrid(b)) return false;
    const int e = Entry(a, b);
    return e >= 0 ? !blocks_[static_cast<size_t>(e)] : MyUtil::CheckCanMove(player_, a, b);
  }
  // An enemy's step test (enemy_probes::CheckCanMove), which also looks through the enemy.
  bool EnemyStep(BoxCollider2D* own, Vec3 a, Vec3 b) const {
    if (!InGrid(b)) return false;
    const int e = Entry(a, b);
    if (e >= 0) {
      const Collider2D* hit = hits_[static_cast<size_t>(e)];
      if (!hit) return true;
      if (!own || (hit != own && owners_[static_cast<size_t>(e)] != own->gameObject())) return !blocks_[static_cast<size_t>(e)];
    }
    return enemy_probes::CheckCanMove(own, player_, a, b);
  }
  // The first collider the step meets, looking through the player and, sorted, `more`. What
  // the table met is passed over one by one, while it is one of those: few lie on one step,
  // however many the list holds.
  RaycastHit2D Cast(Vec2 a, Vec2 b, const std::vector<Collider2D*>& more) const {
    RaycastHit2D hit;
    if (const int e = Entry(Vec3(a), Vec3(b)); e >= 0) {
      hit.collider = hits_[static_cast<size_t>(e)];
    } else {
      Collider2D* const player[1] = {player_};
      hit = caster_.Cast(a, b, player);
    }
    // Most steps meet nothing or a wall: only a step onto one of `more` needs a list.
    if (!hit || !std::binary_search(more.begin(), more.end(), hit.collider)) return hit;
    std::vector<Collider2D*> skip{player_};
    do {
      skip.push_back(hit.collider);
      hit = caster_.Cast(a, b, skip);
    } while (hit && std::binary_search(more.begin(), more.end(), hit.collider));
    return hit;
  }
  // Whether the step meets a wall or an enemy first, looking through the player and `more`
  // (sorted).
  bool Stops(Vec2 a, Vec2 b, const std::vector<Collider2D*>& more) const {
    if (const int e = Entry(Vec3(a), Vec3(b)); e >= 0) {
      const Collider2D* hit = hits_[static_cast<size_t>(e)];
      if (!hit) return false;
      if (!std::binary_search(more.begin(), more.end(), hit)) return blocks_[static_cast<size_t>(e)];
    }
    const RaycastHit2D hit = Cast(a, b, more);
    return hit && (hit.tag() == "Wall" || hit.tag() == "Enemy");
  }
  // The table's slot for a step, -1 where it has none; the same step always has the same.
  int EntryOf(Vec2 a, Vec2 b) const { return Entry(Vec3(a), Vec3(b)); }
  size_t Entries() const { return hits_.size(); }
  bool InGrid(Vec3 v) const { return v.x >= left_ && v.x <= right_ && v.y >= bottom_ && v.y <= top_; }
  int mask() const { return mask_; }

 private:
  static constexpr int64_t kMaxCells = 1 << 16;
  // The table's entry for a step from a cell of the table to a neighbour, or -1.
  int Entry(Vec3 a, Vec3 b) const {
    const float fx = a.x - x0_, fy = a.y - y0_;
    if (!(fx >= 0 && fx < static_cast<float>(w_) && fy >= 0 && fy < static_cast<float>(h_))) return -1;
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    if (static_cast<float>(ix) != fx || static_cast<float>(iy) != fy) return -1;
    const float dx = b.x - a.x, dy = b.y - a.y;
    int dir;
    if (dx == 0 && dy == 1) dir = 0;
    else if (dy == 0 && dx == -1) dir = 1;
    else if (dy == 0 && dx == 1) dir = 2;
    else if (dx == 0 && dy == -1) dir = 3;
    else return -1;
    return (iy * w_ + ix) * 4 + dir;
  }
  BoxCollider2D* player_;
  int mask_;
  StepCaster caster_;
  float x0_ = 0, y0_ = 0;
  int w_ = 0, h_ = 0;
  float left_, right_, bottom_, top_;
  std::vector<Collider2D*> hits_;
  std::vector<uint8_t> blocks_;
  std::vector<const GameObject*> owners_;  // each hit's object, read without a hop to it
};


BoardHints* BoardHints::Find() {
  GameObject* o = Engine::Current().scenes.Find("BoardHints");
  return o ? o->GetComponent<BoardHints>() : nullptr;
}

std::vector<Vec2> BoardHints::CellsWithin(Vec2 from, int steps, const StepFn& canStep) {
  return CellsWithinBy(from, std::min(steps, kMaxSteps), canStep);
}

std::vector<Vec2> BoardHints::ThreatCells(Vec2 from, int action, const StepFn& canStep) {
  return ThreatCellsBy(from, action, canStep);
}

void BoardHints::Awake() {
  // One hook per engine, pointed at the hints of the scene that is loaded now.
  struct Slot {
    Engine* engine;
    ObjectRef hints;
  };
  struct Live {
    std::weak_ptr<Slot> slot;
  };
  Engine& engine = Engine::Current();
  std::weak_ptr<Slot>& live = engine.Local<Live>().slot;
  std::shared_ptr<Slot> slot = live.lock();
  if (!slot || slot->engine != &engine) {
    slot = std::make_shared<Slot>(Slot{&engine, {}});
    engine.AddAfterTasksHook([slot](Engine&) {
      if (GameObject* o = slot->hints.Get())
        if (auto* h = o->GetComponent<BoardHints>()) h->Refresh();
    });
    live = slot;
  }
  slot->hints = ObjectRef(gameObject());
  hook_ = std::shared_ptr<ObjectRef>(slot, &slot->hints);
}

void BoardHints::Start() {
  if (worldCellText) {
    const SaveData& s = SaveData::Instance();
    worldCellText->text = std::to_string(s.nowPositionInMapIntX) + "," + std::to_string(s.nowPositionInMapIntY);
  }
  Refresh();
}

void BoardHints::ToggleThreat(GameObject* enemy) {
  if (!enemy) return;
  pressed_ = pressed_ == enemy->id() ? 0 : enemy->id();
  enemiesKey_.clear();
  Refresh();
}

bool BoardHints::ThreatShown(const GameObject* enemy) const {
  return enemy && (pressed_ == enemy->id() || focused_ == enemy->id());
}

void BoardHints::Focus(const GameObject* enemy) {
  const uint64_t id = enemy ? enemy->id() : 0;
  if (id == focused_) return;
  focused_ = id;
  enemiesKey_.clear();
  Refresh();
}

std::string BoardHints::BadgeText(int strikers, int damage) {
  return std::to_string(strikers) + " · -" + std::to_string(damage);
}

std::vector<Vec2> BoardHints::ThreatCellsOf(const GameObject* enemy) const {
  for (const auto& [id, cells] : threat_)
    if (enemy && id == enemy->id()) return cells;
  return {};
}

std::vector<int64_t> BoardHints::EnemiesKey(const std::vector<EnemyView>& enemies, bool myTurn) const {
  std::vector<int64_t> k;
  k.reserve(1 + enemies.size() * 4);
  k.push_back(myTurn);
  for (const EnemyView& e : enemies) {
    k.push_back(static_cast<int64_t>(e.id));
    k.push_back(int64_t{static_cast<int>(e.cell.x)} * (int64_t{1} << 32) + static_cast<uint32_t>(static_cast<int>(e.cell.y)));
    k.push_back(e.action);
    k.push_back((pressed_ == e.id ? 1 : 0) | (focused_ == e.id ? 2 : 0));
  }
  return k;
}

const std::vector<GameObject*>& BoardHints::Candidates() {
  // The scene is looked through again only when objects came or went, not every frame.
  SceneManager& scenes = Engine::Current().scenes;
  std::vector<uint64_t> shape{scenes.loadCount()};
  for (const Scene* sc : {scenes.active(), &scenes.persistent()}) {
    shape.push_back(sc ? sc->objects().size() : 0);
    shape.push_back(sc && !sc->objects().empty() ? sc->objects().back()->id() : 0);
  }
  if (shape != candidatesShape_) {
    candidatesShape_ = std::move(shape);
    candidates_.clear();
    scenes.ForEachObject([this](GameObject& o) {
      if (Is(o.tag, "Enemy") || IsArrow(o)) candidates_.push_back(o.id());
    });
  }
  live_.clear();
  for (uint64_t id : candidates_)
    if (GameObject* o = Engine::Current().Resolve(id)) live_.push_back(o);
  return live_;
}

namespace {
// A tile that always shows one picture.
class MarkTile : public TileBase {
 public:
  explicit MarkTile(std::string sprite) : sprite_(std::move(sprite)) {}
  TileData GetTileData(Vec3Int, const Tilemap&) const override { return {sprite_, false}; }

 private:
  std::string sprite_;
};
// Live for the run: tile maps of every scene point at them.
const MarkTile& ReachTile() {
  static const MarkTile t("Sprites/ReachMark");
  return t;
}
const MarkTile& ThreatTile() {
  static const MarkTile t("Sprites/ThreatMark");
  return t;
}
Vec3Int Cell3(Vec2 c) { return {static_cast<int>(c.x), static_cast<int>(c.y), 0}; }
}  // namespace

Tilemap* BoardHints::Layer(const std::string& name, Color tint) {
  for (auto& [n, ref] : layers_)
    if (n == name)
      if (GameObject* o = ref.Get()) return o->GetComponent<Tilemap>();
  GameObject* o = gameObject()->scene()->CreateGameObject(name, &transform());
  auto* map = o->AddComponent<Tilemap>();
  map->sortingOrder = kReachOrder;
  map->color = tint;
  layers_.emplace_back(name, ObjectRef(o));
  return map;
}

void BoardHints::ClearForEnd() {
  ended_ = true;
  reach_.clear();
  threat_.clear();
  for (auto& [name, ref] : layers_)
    if (GameObject* o = ref.Get()) o->GetComponent<Tilemap>()->ClearAllTiles();
  danger_.clear();
  for (const ObjectRef& bar : bars_)
    if (GameObject* o = bar.Get()) o->SetActive(false);
  PlaceBadge(false, {});
  Engine::Current().scenes.ForEachObject([](GameObject& o) {
    if (IsArrow(o))
      if (auto* r = o.GetComponent<SpriteRenderer>()) r->color = Color{1, 1, 1, 1};
  });
}

class BoardHints::DangerMarks : public CellTable<uint8_t> {};

// What one refresh looks at: the world's step answers and the player's walk distances, each
// worked out once, and only when a step of the refresh asks: every search of the refresh sees
// the world as it stands now.
class BoardHints::Sight {
 public:
  Sight(BoxCollider2D* player, Vec2 playerCell) : player_(player), playerCell_(playerCell) {}
  const SharedSteps& Steps() {
    if (!steps_) steps_.emplace(player_);
    return *steps_;
  }
  // From the player's cell, as far as a walk can go.
  const Distances& Walk() {
    if (!walk_) {
      const SharedSteps& st = Steps();
      walk_.emplace(playerCell_, kMaxSteps, [&st](Vec3 from, Vec3 to) { return st.PlayerStep(from, to); });
    }
    return *walk_;
  }

 private:
  BoxCollider2D* player_;
  Vec2 playerCell_;
  std::optional<SharedSteps> steps_;
  std::optional<Distances> walk_;
};

void BoardHints::Refresh() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  if (GameManager::WinningTheGame() || gm->HP() == 0) {
    if (!ended_) ClearForEnd();
    return;
  }
  // In the enemies' turn nothing is marked: once cleared, those frames cost nothing here.
  const bool quiet = !gm->MyTurn() && !GameManager::inputValidity;
  if (quiet && wasQuiet_ && quietAction_ == gm->Action()) return;
  GameObject* player = player_.Get();
  if (!player) player_ = ObjectRef(player = Engine::Current().scenes.Find("Player"));
  if (!player) return;
  wasQuiet_ = quiet;
  quietAction_ = gm->Action();
  const Vec2 playerCell = CellOf(*player);
  Sight sight(player->GetComponent<BoxCollider2D>(), playerCell);

  std::vector<EnemyView> enemies;
  std::vector<GameObject*> arrows;
  FindPieces(enemies, arrows);
  const bool input = GameManager::inputValidity && !gm->GameStop();
  // A fallen or escaped player has its panel; the badge would only show through it.
  const bool playing = gm->HP() > 0 && !GameManager::WinningTheGame();
  // The player's side and the enemies' side change apart (a walk moves only the first), and
  // a frame where neither changed costs a comparison.
  std::string playerKey = std::to_string(static_cast<int>(playerCell.x)) + ',' +
                          std::to_string(static_cast<int>(playerCell.y)) + ';' + std::to_string(gm->Action()) +
                          (input ? "i" : "-") + (playing ? "p" : "-") +
                          std::to_string(Engine::Current().input.layout.width) + 'x' +
                          std::to_string(Engine::Current().input.layout.height);
  std::vector<int64_t> enemiesKey = EnemiesKey(enemies, gm->MyTurn());
  const bool reachStale = playerKey != playerKey_, threatStale = enemiesKey != enemiesKey_;
  // The arrows follow the action, not the cell: a walk's cell turns half way through a step,
  // before the step is paid, and an arrow must not brighten for that half step. Enemies stand
  // in the way, so their side changes an arrow's walk too.
  const bool arrowsStale = arrows.size() != arrowsSeen_ || gm->Action() != arrowsAction_ || threatStale;
  if (!reachStale && !threatStale && !arrowsStale) return;
  playerKey_ = std::move(playerKey);
  enemiesKey_ = std::move(enemiesKey);
  arrowsSeen_ = arrows.size();

  if (reachStale) RedrawReach(input, gm->Action(), sight);
  if (threatStale) RedrawThreats(enemies, gm->MyTurn(), sight);
  if (reachStale || threatStale) {
    if (gm->MyTurn() && !enemies.empty())
      Forecast(enemies, playerCell, player, sight.Steps());
    else
      strikes_.clear(), damage_ = 0;
    gm->SetNextTurnDanger(static_cast<int>(strikes_.size()), damage_);
  }
  PlaceBadge(input && playing && !strikes_.empty(), playerCell);

  if (!arrowsStale) return;
  arrowsAction_ = gm->Action();
  ShadeArrows(arrows, playerCell, gm->Action(), sight);
}

void BoardHints::FindPieces(std::vector<EnemyView>& enemies, std::vector<GameObject*>& arrows) {
  const MyData& d = MyData::Instance();
  auto record = CurrentMapRecord();
  // Who each object is on the map record, looked up by object rather than by a walk of the
  // roles per enemy.
  roleOf_.clear();
  if (record)
    for (const auto& r : record->roles)
      if (r)
        if (GameObject* go = r->go.Get()) roleOf_.push_back({go, r.get()});
  std::stable_sort(roleOf_.begin(), roleOf_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (GameObject* o : Candidates()) {
    const bool enemy = Is(o->tag, "Enemy");
    if ((!enemy && !IsArrow(*o)) || o->destroyPending() || !o->activeInHierarchy()) continue;
    if (enemy) {
      int action = d.enemyMaxAction;
      const std::string* name = &o->name;
      bool dying = false;
      auto [lo, hi] = std::equal_range(roleOf_.begin(), roleOf_.end(), std::pair<GameObject*, Role*>{o, nullptr},
                                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (auto it = lo; it != hi && !dying; ++it) {
        if (it->second->hp <= 0) dying = true;  // it will not act again
        if (it->second->RoleData) action = it->second->RoleData->maxAction;
        name = &it->second->name;
      }
      if (!dying) enemies.push_back({o->id(), CellOf(*o), action, name});
    } else {
      arrows.push_back(o);
    }
  }
}

// While the player may act, every cell a walk could end on.
void BoardHints::RedrawReach(bool input, int action, Sight& sight) {
  const MyData& d = MyData::Instance();
  reach_.clear();
  reachDrawn_ = false;
  if (input && d.actionSpend > 0 && action / d.actionSpend > 0) {
    const int steps = action / d.actionSpend;
    size_t walkable = 0;
    sight.Walk().ForEach([&](Vec2 c, int n) {
      if (n > 0 && n <= steps) reach_.push_back(c);
      walkable += n > 0;
    });
    // Marks on every cell the player could walk to at all say nothing.
    reachDrawn_ = !reach_.empty() && steps < kMaxSteps && walkable > reach_.size();
  }
  Tilemap* layer = Layer("ReachMarks", kReachTint);
  layer->ClearAllTiles();
  if (reachDrawn_)
    for (Vec2 c : reach_) layer->SetTile(Cell3(c), &ReachTile());
}

// In the player's turn, what each enemy could strike when the turn is ended. The player never
// blocks an enemy's way, so where the player stands does not change it.
void BoardHints::RedrawThreats(const std::vector<EnemyView>& enemies, bool myTurn, Sight& sight) {
  threat_.clear();
  for (auto& [name, ref] : layers_)
    if (name != "ReachMarks")
      if (GameObject* o = ref.Get()) o->GetComponent<Tilemap>()->ClearAllTiles();
  danger_.clear();
  // The cells go onto a table of the grid, read back in order, where they all fit it: a sort
  // of every enemy's cells would grow faster than the enemies.
  DangerMarks marks;
  bool flat = true;
  auto mark = [&](Vec2 c) {
    if (uint8_t* slot = flat ? marks.Slot(c) : nullptr)
      *slot = 1;
    else
      flat = false;
  };
  if (myTurn) {
    for (const EnemyView& e : enemies) {
      GameObject* eo = Engine::Current().Resolve(e.id);
      auto* own = eo ? eo->GetComponent<BoxCollider2D>() : nullptr;
      const SharedSteps& shared = sight.Steps();
      auto cells = ThreatCellsBy(e.cell, e.action, [&shared, own](Vec3 a, Vec3 b) { return shared.EnemyStep(own, a, b); });
      // Only a pressed or focused enemy shows its own reach; all of them make the outline.
      if (pressed_ == e.id || focused_ == e.id) {
        Tilemap* layer = Layer("ThreatMarks" + *e.name, ThreatTint(*e.name));
        for (Vec2 c : cells) layer->SetTile(Cell3(c), &ThreatTile());
      }
      for (Vec2 c : cells) mark(c);
      mark(e.cell);  // no hole round the enemy itself
      threat_.emplace_back(e.id, std::move(cells));
    }
  }
  if (flat) {
    marks.Collect(danger_, [](uint8_t m) { return m != 0; });
  } else {
    for (size_t i = 0; i < threat_.size(); ++i) {
      danger_.insert(danger_.end(), threat_[i].second.begin(), threat_[i].second.end());
      danger_.push_back(enemies[i].cell);
    }
    auto less = [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::sort(danger_.begin(), danger_.end(), less);
    danger_.erase(std::unique(danger_.begin(), danger_.end()), danger_.end());
  }
  DrawOutline(flat ? &marks : nullptr);
}

// An arrow is dimmed unless the action left once the walk there ends on it still pays the
// travel: the walk is the one a tap on the arrow would take, and stops when action runs out.
// One search from the player's cell measures the walk to every arrow: the path search's path
// is a shortest one, as long as these distances.
void BoardHints::ShadeArrows(const std::vector<GameObject*>& arrows, Vec2 playerCell, int action, Sight& sight) {
  const MyData& d = MyData::Instance();
  for (GameObject* a : arrows) {
    const Vec2 cell = CellOf(*a);
    const int steps = cell == playerCell ? 0 : sight.Walk().At(cell);
    const bool affordable = steps >= 0 && action - steps * d.actionSpend >= d.nextMapSpend;
    const float shade = affordable ? 1.0f : kDimmedArrowShade;
    if (auto* r = a->GetComponent<SpriteRenderer>()) r->color = Color{shade, shade, shade, affordable ? 1.0f : 0.7f};
  }
}

void BoardHints::DrawOutline(const DangerMarks* marks) {
  auto in = [this, marks](Vec2 c) {
    if (marks) {
      const uint8_t* slot = marks->Slot(c);
      return slot && *slot;
    }
    return std::binary_search(danger_.begin(), danger_.end(), c,
                              [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  };
  struct Bar {
    Vec2 at, size;
  };
  std::vector<Bar> edges;
  for (Vec2 c : danger_) {
    // Bars run one width past each corner, so two sides meet without a notch.
    const Vec2 sides[4] = {{0, 1}, {-1, 0}, {1, 0}, {0, -1}};
    for (Vec2 s : sides)
      if (!in({c.x + s.x, c.y + s.y}))
        edges.push_back({{c.x + s.x * 0.5f, c.y + s.y * 0.5f}, {s.y != 0 ? 1.0f : 0.0f, s.x != 0 ? 1.0f : 0.0f}});
  }
  edgeCount_ = edges.size();
  size_t used = 0;
  auto next = [&]() -> SpriteRenderer* {
    while (used < bars_.size() && !bars_[used].Get()) bars_.erase(bars_.begin() + static_cast<std::ptrdiff_t>(used));
    if (used == bars_.size()) {
      GameObject* o = gameObject()->scene()->CreateGameObject("DangerOutline", &transform());
      auto* r = o->AddComponent<SpriteRenderer>();
      r->sprite = "Sprites/MarkBar";
      r->sortingOrder = kReachOrder;
      bars_.emplace_back(o);
    }
    GameObject* o = bars_[used++].Get();
    o->SetActive(true);
    return o->GetComponent<SpriteRenderer>();
  };
  // All dark bars first, then the light ones over them: the light line stays whole at corners.
  for (int pass = 0; pass < 2; ++pass) {
    const float w = pass == 0 ? kOutlineDarkWidth : kOutlineLightWidth;
    for (const Bar& b : edges) {
      SpriteRenderer* r = next();
      r->color = pass == 0 ? kOutlineDark : kOutlineLight;
      r->size = {b.size.x + w, b.size.y + w};
      r->gameObject()->transform.setPosition(Vec3(b.at));
    }
  }
  for (size_t i = used; i < bars_.size(); ++i)
    if (GameObject* o = bars_[i].Get()) o->SetActive(false);
}

// The enemies act in the order of the map's roles, as the turn hands over.
std::vector<BoardHints::Mover> BoardHints::TurnOrder(const std::vector<EnemyView>& enemies, const MainMapData& record) {
  std::vector<std::pair<uint64_t, const EnemyView*>> byId;
  for (const EnemyView& e : enemies) byId.emplace_back(e.id, &e);
  std::stable_sort(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Mover> order;
  for (const auto& r : record.roles) {
    if (!r || r->name == "Player") continue;
    GameObject* go = r->go.Get();
    if (!go) continue;
    auto [lo, hi] = std::equal_range(byId.begin(), byId.end(), std::pair<uint64_t, const EnemyView*>{go->id(), nullptr},
                                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = lo; it != hi; ++it) order.push_back({it->second, r->RoleData ? r->RoleData->maxAction : 0});
  }
  return order;
}


// Walls stop a step as the enemies' own test says; the enemies stand where this turn has put
// them. An enemy's box lies inside its cell, so a step meets another enemy only by ending on its
// cell: the player's and the movers' boxes are left out of the test, sorted for its lookups.
std::vector<Collider2D*> BoardHints::StepIgnores(const std::vector<Mover>& order, GameObject* player) {
  std::vector<Collider2D*> ignore;
  if (auto* pc = player->GetComponent<BoxCollider2D>()) ignore.push_back(pc);
  for (const Mover& s : order)
    if (GameObject* eo = Engine::Current().Resolve(s.view->id))
      for (auto* c : eo->GetComponents<BoxCollider2D>()) ignore.push_back(c);
  std::sort(ignore.begin(), ignore.end());
  return ignore;
}

void BoardHints::Forecast(const std::vector<EnemyView>& enemies, Vec2 playerCell, GameObject* player,
                          const SharedSteps& steps) {
  strikes_.clear();
  damage_ = 0;
  auto record = CurrentMapRecord();
  if (enemies.empty() || !record) return;
  const std::vector<Mover> order = TurnOrder(enemies, *record);
  std::vector<Vec2> at;
  StandingCount standing;
  for (const Mover& s : order) {
    at.push_back(s.view->cell);
    ++standing[s.view->cell];
  }

  const std::vector<Collider2D*> ignore = StepIgnores(order, player);
  // Whether a step meets a wall or an enemy that is not in the turn: the world does not change
  // while the turn is played on paper, so each step of the table is asked once for all the
  // searches.
  std::vector<uint8_t> walled(steps.Entries(), 0);  // 0 not asked yet, 1 open, 2 stopped
  auto stopped = [&](Vec2 a, Vec2 cell) {
    const int e = steps.EntryOf(a, cell);
    if (e < 0) return steps.Stops(a, cell, ignore);
    uint8_t& known = walled[static_cast<size_t>(e)];
    if (!known) known = steps.Stops(a, cell, ignore) ? 2 : 1;
    return known == 2;
  };
  const MyData& d = MyData::Instance();
  int64_t total = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    auto canStep = [&](Vec3 a, Vec3 b) {
      // The search asks for whole cells, which need no rounding.
      const Vec2 cell = b.x == std::trunc(b.x) && b.y == std::trunc(b.y) ? b.xy() : MyUtil::GetIntPosition(b).xy();
      if (!steps.InGrid(b)) return false;
      if (standing.At(cell) - (at[i] == cell) > 0) return false;
      return !stopped(a.xy(), cell);
    };
    const int action = order[i].action;
    if (action < 1) continue;
    // No path of the search's reach joins cells further apart than that.
    const bool near = std::fabs(at[i].x - playerCell.x) + std::fabs(at[i].y - playerCell.y) <= kMaxSteps;
    const std::vector<Vec2> path = near ? PathSearchToEnd(at[i], playerCell, canStep) : std::vector<Vec2>{};
    // It walks until next to the player or out of points, then strikes with what is left.
    int walked = 0;
    if (path.size() >= 3) walked = std::min(static_cast<int>(path.size()) - 2, action);
    if (walked > 0) {
      --standing[at[i]];
      at[i] = path[static_cast<size_t>(walked)];
      ++standing[at[i]];
    }
    const int left = action - walked;
    if (left >= 1 && Vec2::Distance(at[i], playerCell) == 1) {
      strikes_.push_back({order[i].view->id, *order[i].view->name, left});
      total += int64_t{left} * d.enemyAttack;
    }
  }
  damage_ = static_cast<int>(std::clamp<int64_t>(total, 0, 1'000'000));
}

void BoardHints::PlaceBadge(bool show, Vec2 playerCell) {
  if (!dangerBadge) return;
  GameObject* o = dangerBadge->gameObject();
  o->SetActive(show);
  if (!show) return;
  dangerBadge->text = BadgeText(static_cast<int>(strikes_.size()), damage_);
  // Just over the player's head, wherever the board lies on the screen.
  const ScreenLayout& layout = Engine::Current().input.layout;
  const Vec2 canvas = layout.ScreenToCanvas(Camera::WorldToScreenPoint(Vec3(playerCell.x, playerCell.y + 0.62f, 0)));
  o->transform.localPosition = Vec3(canvas.x, canvas.y, 0);
}

}  // namespace fc
