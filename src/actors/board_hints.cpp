#include "grid/step_probe.h"
#include "actors/board_hints.h"

#include <algorithm>
#include <map>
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

// Breadth-first distances from `from` by the walker's own step test, up to `limit` steps.
std::map<std::pair<int, int>, int> Distances(Vec2 from, int limit, const BoardHints::StepFn& canStep) {
  std::map<std::pair<int, int>, int> dist;
  auto key = [](Vec2 c) { return std::pair<int, int>{static_cast<int>(c.x), static_cast<int>(c.y)}; };
  dist[key(from)] = 0;
  std::vector<Vec2> frontier{from};
  constexpr int kFlags[4] = {2, 4, 6, 8};
  for (int d = 1; d <= limit && !frontier.empty(); ++d) {
    std::vector<Vec2> next;
    for (Vec2 c : frontier)
      for (int f : kFlags) {
        Vec2 n = MyUtil::GetNeighborVector2(c, f);
        if (dist.count(key(n)) || !canStep(Vec3(c), Vec3(n))) continue;
        dist[key(n)] = d;
        next.push_back(n);
      }
    frontier = std::move(next);
  }
  return dist;
}

}  // namespace

BoardHints* BoardHints::Find() {
  GameObject* o = Engine::Current().scenes.Find("BoardHints");
  return o ? o->GetComponent<BoardHints>() : nullptr;
}

std::vector<Vec2> BoardHints::CellsWithin(Vec2 from, int steps, const StepFn& canStep) {
  std::vector<Vec2> out;
  if (steps <= 0) return out;
  for (const auto& [c, d] : Distances(from, std::min(steps, kMaxSteps), canStep))
    if (d > 0) out.push_back({static_cast<float>(c.first), static_cast<float>(c.second)});
  return out;
}

std::vector<Vec2> BoardHints::ThreatCells(Vec2 from, int action, const StepFn& canStep) {
  std::vector<Vec2> out;
  if (action < 1) return out;
  auto dist = Distances(from, kMaxSteps, canStep);
  for (const auto& [c, d] : dist)
    if (d > 0 && d <= action) out.push_back({static_cast<float>(c.first), static_cast<float>(c.second)});
  // A neighbour that no path reaches is still struck from where the enemy stands.
  for (int f : {2, 4, 6, 8}) {
    Vec2 n = MyUtil::GetNeighborVector2(from, f);
    if (MyUtil::inGrid(Vec3(n)) && !dist.count({static_cast<int>(n.x), static_cast<int>(n.y)})) out.push_back(n);
  }
  std::sort(out.begin(), out.end(), [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return out;
}

void BoardHints::Awake() {
  // One hook per engine, pointed at the hints of the scene that is loaded now.
  struct Slot {
    Engine* engine;
    ObjectRef hints;
  };
  static std::weak_ptr<Slot> live;
  Engine& engine = Engine::Current();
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

std::string BoardHints::EnemiesKey(const std::vector<EnemyView>& enemies, bool myTurn) const {
  std::string k = myTurn ? "m" : "-";
  for (const EnemyView& e : enemies)
    k += ';' + std::to_string(e.id) + '@' + std::to_string(static_cast<int>(e.cell.x)) + ',' +
         std::to_string(static_cast<int>(e.cell.y)) + '/' + std::to_string(e.action) + (pressed_ == e.id ? "p" : "") + (focused_ == e.id ? "f" : "");
  return k;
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
  auto* playerCollider = player->GetComponent<BoxCollider2D>();
  const MyData& d = MyData::Instance();
  auto record = CurrentMapRecord();

  std::vector<EnemyView> enemies;
  std::vector<GameObject*> arrows;
  Engine::Current().scenes.ForEachObject([&](GameObject& o) {
    const bool enemy = Is(o.tag, "Enemy");
    if ((!enemy && !IsArrow(o)) || o.destroyPending() || !o.activeInHierarchy()) return;
    if (enemy) {
      int action = d.enemyMaxAction;
      std::string name = o.name;
      if (record)
        for (const auto& r : record->roles)
          if (r && r->go.Get() == &o) {
            if (r->hp <= 0) return;  // dying: it will not act again
            if (r->RoleData) action = r->RoleData->maxAction;
            name = r->name;
          }
      enemies.push_back({o.id(), CellOf(o), action, name});
    } else {
      arrows.push_back(&o);
    }
  });
  const bool input = GameManager::inputValidity && !gm->GameStop();
  // A fallen or escaped player has its panel; the badge would only show through it.
  const bool playing = gm->HP() > 0 && !GameManager::WinningTheGame();
  const Vec2 playerCell = CellOf(*player);
  // The player's side and the enemies' side change apart (a walk moves only the first), and
  // a frame where neither changed costs a comparison.
  std::string playerKey = std::to_string(static_cast<int>(playerCell.x)) + ',' +
                          std::to_string(static_cast<int>(playerCell.y)) + ';' + std::to_string(gm->Action()) +
                          (input ? "i" : "-") + (playing ? "p" : "-") +
                          std::to_string(Engine::Current().input.layout.width) + 'x' +
                          std::to_string(Engine::Current().input.layout.height);
  std::string enemiesKey = EnemiesKey(enemies, gm->MyTurn());
  const bool reachStale = playerKey != playerKey_, threatStale = enemiesKey != enemiesKey_;
  // The arrows follow the action, not the cell: a walk's cell turns half way through a step,
  // before the step is paid, and an arrow must not brighten for that half step. Enemies stand
  // in the way, so their side changes an arrow's walk too.
  const bool arrowsStale = arrows.size() != arrowsSeen_ || gm->Action() != arrowsAction_ || threatStale;
  if (!reachStale && !threatStale && !arrowsStale) return;
  playerKey_ = std::move(playerKey);
  enemiesKey_ = std::move(enemiesKey);
  arrowsSeen_ = arrows.size();

  // Reach: while the player may act, every cell a walk could end on.
  if (reachStale) {
    reach_.clear();
    reachDrawn_ = false;
    if (input && d.actionSpend > 0) {
      const int steps = gm->Action() / d.actionSpend;
      const PlayerStepProbe probe(playerCollider);
      auto canStep = [&probe](Vec3 a, Vec3 b) { return probe.CheckCanMove(a, b); };
      reach_ = CellsWithin(playerCell, steps, canStep);
      // Marks on every cell the player could walk to at all say nothing.
      reachDrawn_ = !reach_.empty() && steps < kMaxSteps &&
                    CellsWithin(playerCell, kMaxSteps, canStep).size() > reach_.size();
    }
    Tilemap* layer = Layer("ReachMarks", kReachTint);
    layer->ClearAllTiles();
    if (reachDrawn_)
      for (Vec2 c : reach_) layer->SetTile(Cell3(c), &ReachTile());
  }

  // Threat: in the player's turn, what each enemy could strike when the turn is ended. The
  // player never blocks an enemy's way, so where the player stands does not change it.
  if (threatStale) {
    threat_.clear();
    for (auto& [name, ref] : layers_)
      if (name != "ReachMarks")
        if (GameObject* o = ref.Get()) o->GetComponent<Tilemap>()->ClearAllTiles();
    danger_.clear();
    if (gm->MyTurn()) {
      for (const EnemyView& e : enemies) {
        GameObject* eo = Engine::Current().Resolve(e.id);
        auto* own = eo ? eo->GetComponent<BoxCollider2D>() : nullptr;
        const EnemyStepProbe probe(own);
        auto cells = ThreatCells(e.cell, e.action,
                                 [&probe, playerCollider](Vec3 a, Vec3 b) { return probe.CheckCanMove(playerCollider, a, b); });
        // Only a pressed or focused enemy shows its own reach; all of them make the outline.
        if (pressed_ == e.id || focused_ == e.id) {
          Tilemap* layer = Layer("ThreatMarks" + e.name, ThreatTint(e.name));
          for (Vec2 c : cells) layer->SetTile(Cell3(c), &ThreatTile());
        }
        danger_.insert(danger_.end(), cells.begin(), cells.end());
        danger_.push_back(e.cell);  // no hole round the enemy itself
        threat_.emplace_back(e.id, std::move(cells));
      }
    }
    auto less = [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::sort(danger_.begin(), danger_.end(), less);
    danger_.erase(std::unique(danger_.begin(), danger_.end()), danger_.end());
    DrawOutline();
  }

  if (reachStale || threatStale) {
    Forecast(gm->MyTurn() ? enemies : std::vector<EnemyView>{}, playerCell, player);
    gm->SetNextTurnDanger(static_cast<int>(strikes_.size()), damage_);
  }
  PlaceBadge(input && playing && !strikes_.empty(), playerCell);

  if (!arrowsStale) return;
  arrowsAction_ = gm->Action();
  // An arrow is dimmed unless the action left once the walk there ends on it still pays the
  // travel: the walk is the one a tap on the arrow would take, and stops when action runs out.
  const PlayerStepProbe probe(playerCollider);
  for (GameObject* a : arrows) {
    const Vec2 cell = CellOf(*a);
    int steps = 0;
    if (cell != playerCell) {
      const std::vector<Vec2> path =
          PathSearch(playerCell, cell, [&probe](Vec3 from, Vec3 to) { return probe.CheckCanMove(from, to); });
      steps = path.size() >= 2 ? static_cast<int>(path.size()) - 1 : -1;
    }
    const bool affordable = steps >= 0 && gm->Action() - steps * d.actionSpend >= d.nextMapSpend;
    const float shade = affordable ? 1.0f : kDimmedArrowShade;
    if (auto* r = a->GetComponent<SpriteRenderer>()) r->color = Color{shade, shade, shade, affordable ? 1.0f : 0.7f};
  }
}

void BoardHints::DrawOutline() {
  auto in = [this](Vec2 c) {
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

void BoardHints::Forecast(const std::vector<EnemyView>& enemies, Vec2 playerCell, GameObject* player) {
  strikes_.clear();
  damage_ = 0;
  auto record = CurrentMapRecord();
  if (enemies.empty() || !record) return;
  // The enemies act in the order of the map's roles, as the turn hands over.
  struct Sim {
    const EnemyView* view;
    int action;
  };
  std::vector<Sim> order;
  for (const auto& r : record->roles) {
    if (!r || r->name == "Player") continue;
    GameObject* go = r->go.Get();
    if (!go) continue;
    for (const EnemyView& e : enemies)
      if (e.id == go->id()) order.push_back({&e, r->RoleData ? r->RoleData->maxAction : 0});
  }
  std::vector<Vec2> at;
  for (const Sim& s : order) at.push_back(s.view->cell);

  // Walls stop a step as the enemies' own test says; the enemies stand where this turn has put
  // them. An enemy's box lies inside its cell, so a step meets another enemy only by ending
  // on its cell.
  std::vector<Collider2D*> ignore;
  if (auto* pc = player->GetComponent<BoxCollider2D>()) ignore.push_back(pc);
  for (const Sim& s : order)
    if (GameObject* eo = Engine::Current().Resolve(s.view->id))
      for (auto* c : eo->GetComponents<BoxCollider2D>()) ignore.push_back(c);
  const StepCaster caster(*Engine::Current().physics, LayerMask::GetMask({"Collider"}));
  const MyData& d = MyData::Instance();
  int64_t total = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    auto canStep = [&](Vec3 a, Vec3 b) {
      const Vec2 cell = MyUtil::GetIntPosition(b).xy();
      if (!MyUtil::inGrid(b)) return false;
      for (size_t j = 0; j < at.size(); ++j)
        if (j != i && at[j] == cell) return false;
      const RaycastHit2D hit = caster.Cast(a.xy(), cell, ignore);
      return !(hit && (hit.tag() == "Wall" || hit.tag() == "Enemy"));
    };
    const int action = order[i].action;
    if (action < 1) continue;
    const std::vector<Vec2> path = PathSearch(at[i], playerCell, canStep);
    // It walks until next to the player or out of points, then strikes with what is left.
    int walked = 0;
    if (path.size() >= 3) walked = std::min(static_cast<int>(path.size()) - 2, action);
    if (walked > 0) at[i] = path[static_cast<size_t>(walked)];
    const int left = action - walked;
    if (left >= 1 && Vec2::Distance(at[i], playerCell) == 1) {
      strikes_.push_back({order[i].view->id, order[i].view->name, left});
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
