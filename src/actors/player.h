#pragma once
#include <functional>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/task/task.h"

namespace fc {

class Animator;
class BoxCollider2D;
class Rigidbody2D;
class GameManager;
class TapFeedback;
class GameObject;

// The player's character: turns a tap into a walk, an attack, or an arrow check; takes blows.
class Player : public Component {
 public:
  std::vector<Vec2> movePath;
  int movePathIndex = 0;
  float attackCd = 0;
  float movekWait = 0;
  int actionSpend = 0;
  GameManager* gameManager = nullptr;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter2D(Collider2D* other) override;

  void PlayerActions();
  std::vector<Vec2> Pathfinding(Vec2 start, Vec2 end);
  Task IEConstanSpeedMove(std::function<void()> onComplete, std::function<void()> onUpdate);
  bool LinecastPlayerTouchArrow();
  void Hurt();

 private:
  void PlayerActionsIfTapped();
  // Space or Enter that no widget could take, during the enemies' turn, hurries it.
  void HurryIfKeyed();
  void WalkCompleted();
  GameObject* EnemyOnCell(Vec2 cell) const;
  Vec2 BodyPosition() const;
  void FlipInput();

  Rigidbody2D* rb_ = nullptr;
  BoxCollider2D* boxCollider_ = nullptr;
  Animator* animator_ = nullptr;
};

}  // namespace fc
