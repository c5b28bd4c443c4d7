#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace fc {

class BoxCollider2D;
class Collider2D;
class MainMapData;
class Role;
class SharedSteps;
class Text;
class Tilemap;

// What the board says before a tap, in looks only: the cells a walk could end on with the
// action left, one outline round every cell an enemy could strike next turn, arrows whose
// travel the action left on arrival cannot pay, a badge on a player in danger and the world
// cell of the map. Computed with the game's own step tests, so it follows whatever walls and
// enemies block. The game reads one thing back: the most the enemies take next turn, which
// the end-turn warning weighs (GameManager::SetNextTurnDanger).
class BoardHints : public Component {
 public:
  static BoardHints* Find();

  Text* worldCellText = nullptr;  // set by the scene's layout
  Text* dangerBadge = nullptr;    // set by the scene's layout; shown over a player in danger

  void Awake() override;
  void Start() override;
  // Brings the marks up to date; runs after the frame's tasks, so a change made by a walk
  // or an enemy shows in the frame it happens. Cheap when nothing changed.
  void Refresh();

  // A tap on an enemy the player cannot strike presses it: its own reach is drawn over the
  // outline until it is tapped again or another enemy is pressed. The outline always holds
  // every enemy, so a press never hides a danger.
  void ToggleThreat(GameObject* enemy);
  // Whether the enemy is pressed, its own reach drawn.
  bool ThreatShown(const GameObject* enemy) const;
  // The board cursor rests on `enemy` (nullptr: on none); its own reach shows while it does.
  void Focus(const GameObject* enemy);

  // ---- what is marked now (for tests) ----
  // Every cell a walk could end on; drawn only while some cell the player could walk to lies
  // out of reach (when all are in reach the marks would say nothing).
  const std::vector<Vec2>& ReachCells() const { return reach_; }
  bool ReachDrawn() const { return reachDrawn_; }
  // Threat cells of one enemy in the player's turn, pressed or not.
  std::vector<Vec2> ThreatCellsOf(const GameObject* enemy) const;
  // The union of every enemy's threat cells and the cells they stand on, sorted: what the
  // danger outline goes round.
  const std::vector<Vec2>& DangerCells() const { return danger_; }
  // Sides of danger cells that face a cell out of danger: the outline's pieces.
  size_t DangerEdgeCount() const { return edgeCount_; }

  // What the enemies' turn would do to the player standing where it stands now: the enemies
  // in the order they act, each walking the way its own search finds with the others where
  // they will then stand, and its blows once next to the player.
  struct Strike {
    uint64_t enemy;
    std::string name;
    int blows;
  };
  const std::vector<Strike>& NextTurnStrikes() const { return strikes_; }
  int NextTurnDamage() const { return damage_; }

  // The rules behind the marks, for any board. `canStep` is the walker's own step test.
  using StepFn = std::function<bool(Vec3, Vec3)>;
  // Cells (not `from`) whose shortest path from `from` is at most `steps` long.
  static std::vector<Vec2> CellsWithin(Vec2 from, int steps, const StepFn& canStep);
  // Cells an enemy at `from` with `action` points could strike on its next turn: cells its
  // path reaches in at most `action` steps, and, where no path leads at all, the cells next
  // to it (it strikes from where it stands when it cannot walk).
  static std::vector<Vec2> ThreatCells(Vec2 from, int action, const StepFn& canStep);

  static constexpr float kDimmedArrowShade = 0.45f;
  // The badge's words: how many strike and the most they take, "2 · -40".
  static std::string BadgeText(int strikers, int damage);

 private:
  struct EnemyView {
    uint64_t id;
    Vec2 cell;
    int action;
    const std::string* name;  // the role's or the object's, alive through the refresh
  };
  class Sight;
  std::vector<int64_t> EnemiesKey(const std::vector<EnemyView>& enemies, bool myTurn) const;
  // The living enemies and the arrows on the board, each enemy as its role on the map record
  // has it.
  void FindPieces(std::vector<EnemyView>& enemies, std::vector<GameObject*>& arrows);
  void RedrawReach(bool input, int action, Sight& sight);
  void RedrawThreats(const std::vector<EnemyView>& enemies, bool myTurn, Sight& sight);
  void ShadeArrows(const std::vector<GameObject*>& arrows, Vec2 playerCell, int action, Sight& sight);
  // The scene's enemies and arrows, and whatever else has their tag or name; found again
  // only when objects were made or freed.
  const std::vector<GameObject*>& Candidates();
  // One tile map of marks per tint: a few objects, however many cells are marked.
  Tilemap* Layer(const std::string& name, Color tint);
  // The game is over: every mark goes and no arrow stays dimmed behind the end panel.
  void ClearForEnd();
  struct Mover {
    const EnemyView* view;
    int action;  // its role's, for the turn
  };
  static std::vector<Mover> TurnOrder(const std::vector<EnemyView>& enemies, const MainMapData& record);
  static std::vector<Collider2D*> StepIgnores(const std::vector<Mover>& order, GameObject* player);
  // Plays the enemies' coming turn on a copy of the board (see NextTurnStrikes).
  void Forecast(const std::vector<EnemyView>& enemies, Vec2 playerCell, GameObject* player,
                const SharedSteps& steps);
  // The outline round danger_, from bars kept for reuse; `marks`, when given, holds danger_.
  class DangerMarks;
  void DrawOutline(const DangerMarks* marks);
  void PlaceBadge(bool show, Vec2 playerCell);

  uint64_t focused_ = 0;
  std::string playerKey_;
  std::vector<int64_t> enemiesKey_;
  std::vector<uint64_t> candidatesShape_, candidates_;
  std::vector<GameObject*> live_;
  std::vector<std::pair<GameObject*, Role*>> roleOf_;
  bool wasQuiet_ = false;
  bool ended_ = false;
  ObjectRef player_;
  int quietAction_ = -1;
  size_t arrowsSeen_ = static_cast<size_t>(-1);
  int arrowsAction_ = -1;
  std::vector<Vec2> reach_;
  std::vector<std::pair<uint64_t, std::vector<Vec2>>> threat_;
  uint64_t pressed_ = 0;  // the enemy whose own reach is drawn, 0 for none
  bool reachDrawn_ = false;
  std::vector<Vec2> danger_;
  size_t edgeCount_ = 0;
  std::vector<ObjectRef> bars_;  // the outline's bars, dark under light; spares inactive
  std::vector<Strike> strikes_;
  int damage_ = 0;
  std::string forecastKey_;
  std::vector<std::pair<std::string, ObjectRef>> layers_;
  std::shared_ptr<ObjectRef> hook_;
};

}  // namespace fc
