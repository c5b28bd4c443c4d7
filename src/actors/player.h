#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "actors/walk.h"
#include "platform/core/math.h"
#include "platform/task/task.h"

namespace fc {

class TapFeedback;
class GameObject;

// The player's character: turns a tap into a walk, an attack, or an arrow check; takes blows.
class Player : public BoardWalker {
 public:
  float attackCd = 0;
  float movekWait = 0;  // a member the scene's player carries; no rule reads it
  int actionSpend = 0;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter2D(Collider2D* other) override;

  void PlayerActions();
  std::vector<Vec2> Pathfinding(Vec2 start, Vec2 end);
  Task IEConstanSpeedMove(std::function<void()> onComplete, std::function<void()> onUpdate);
  bool LinecastPlayerTouchArrow();
  void Hurt();

  // A tap whose walk would stop short of its cell, or end on an arrow the action left cannot
  // pay, only shows the walk first: a second tap on the same cell walks it, any other tap or
  // kPreviewSeconds dismiss it. Nothing is spent until then.
  static constexpr float kPreviewSeconds = 3;
  std::optional<Vec2> PreviewCell() const { return preview_; }
  // A tap during the strike's cool-down waits for its end (the latest one, when several came).
  std::optional<Vec2> KeptTap() const { return kept_; }
  // The cell cursor of the arrow keys; none until an arrow key is pressed.
  std::optional<Vec2> CursorCell() const { return cursor_; }

  // Where a walk along a path ends, step by step as the walk charges it, and what it gives.
  struct WalkPlan {
    size_t stop = 0;  // index in the path of the cell the walk stops on
    int actionLeft = 0;
    struct Gain {
      Vec2 cell;
      int amount;  // of the stat the pick-up changes most, as much as it has room for
    };
    std::vector<Gain> gains;  // pick-ups on the part walked
  };
  WalkPlan PlanWalk(const std::vector<Vec2>& path) const;

 private:
  void PlayerActionsIfTapped();
  // Space or Enter that no widget could take, during the enemies' turn, hurries it.
  void HurryIfKeyed();
  void WalkCompleted();
  GameObject* EnemyOnCell(Vec2 cell) const;
  // A tap that acts on nothing: an enemy there shows or hides its threat, any other cell says no.
  void ToggleThreatOrRefuse(Vec2 cell);
  // One tap on a board cell, from the pointer, a kept tap or the cursor's Enter.
  void TapBoard(Vec2 cell);
  // An accepted tap: walk, strike, look for an arrow; a costly walk may only be previewed.
  void ActOn(Vec2 cell, bool mayPreview);
  bool NeedsPreview(const std::vector<Vec2>& path, const WalkPlan& plan) const;
  void ShowPreview(Vec2 cell, const WalkPlan& plan);
  void DismissPreview();
  // The player's turn with no panel over the board: previews, kept taps and the cursor live
  // only while it lasts.
  bool BoardLive() const;
  void DropWhatTheBoardLost();
  void MoveCursor();
  bool ArrowOnCell(Vec2 cell) const;

  std::optional<Vec2> preview_, kept_, cursor_;
  bool keptOnEnemy_ = false;  // the kept tap was meant as a blow
};

}  // namespace fc
