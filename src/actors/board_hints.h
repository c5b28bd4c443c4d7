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
class Text;
class Tilemap;

// What the board says before a tap, in looks only: the cells a walk could end on with the
// action left, the cells each enemy could strike next turn, arrows whose travel the action
// left on arrival cannot pay, and the world cell of the map. Computed with the game's own step
// tests, so it follows whatever walls and enemies block; nothing in the game reads it.
class BoardHints : public Component {
 public:
  static BoardHints* Find();

  Text* worldCellText = nullptr;  // set by the scene's layout

  void Awake() override;
  void Start() override;
  // Brings the marks up to date; runs after the frame's tasks, so a change made by a walk
  // or an enemy shows in the frame it happens. Cheap when nothing changed.
  void Refresh();

  // A tap on an enemy the player cannot strike shows or hides that enemy's threat.
  void ToggleThreat(GameObject* enemy);
  bool ThreatShown(const GameObject* enemy) const;

  // ---- what is marked now (for tests) ----
  const std::vector<Vec2>& ReachCells() const { return reach_; }
  // Threat cells of one enemy as last drawn (empty when hidden).
  std::vector<Vec2> ThreatCellsOf(const GameObject* enemy) const;

  // The rules behind the marks, for any board. `canStep` is the walker's own step test.
  using StepFn = std::function<bool(Vec3, Vec3)>;
  // Cells (not `from`) whose shortest path from `from` is at most `steps` long.
  static std::vector<Vec2> CellsWithin(Vec2 from, int steps, const StepFn& canStep);
  // Cells an enemy at `from` with `action` points could strike on its next turn: cells its
  // path reaches in at most `action` steps, and, where no path leads at all, the cells next
  // to it (it strikes from where it stands when it cannot walk).
  static std::vector<Vec2> ThreatCells(Vec2 from, int action, const StepFn& canStep);

  static constexpr float kDimmedArrowShade = 0.45f;

 private:
  struct EnemyView {
    uint64_t id;
    Vec2 cell;
    int action;
    std::string name;
  };
  std::string EnemiesKey(const std::vector<EnemyView>& enemies, bool myTurn) const;
  // One tile map of marks per tint: a few objects, however many cells are marked.
  Tilemap* Layer(const std::string& name, Color tint);
  // The game is over: every mark goes and no arrow stays dimmed behind the end panel.
  void ClearForEnd();

  std::string playerKey_, enemiesKey_;
  bool wasQuiet_ = false;
  bool ended_ = false;
  ObjectRef player_;
  int quietAction_ = -1;
  size_t arrowsSeen_ = static_cast<size_t>(-1);
  int arrowsAction_ = -1;
  std::vector<Vec2> reach_;
  std::vector<std::pair<uint64_t, std::vector<Vec2>>> threat_;
  std::set<uint64_t> hidden_;  // enemies whose threat the player tapped away
  std::vector<std::pair<std::string, ObjectRef>> layers_;
  std::shared_ptr<ObjectRef> hook_;
};

}  // namespace fc
