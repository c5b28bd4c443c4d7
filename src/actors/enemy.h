#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actors/walk.h"
#include "platform/core/math.h"
#include "platform/physics/physics.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"
#include "platform/task/task.h"

namespace fc {

class Role;

// An enemy: acts when the turn cycle gives it "EnemyTurn", walks towards the player,
// strikes once per action point left, and always hands the turn back exactly once.
class Enemy : public BoardWalker {
 public:
  int HP = 0;
  int action = 0;
  bool canMove = false;
  int roleIndexInMainMapData = 0;
  GameObject* Player() const { return player_.Get(); }

  // The bar under the sprite is drawn in this colour (the template's "hpColor").
  Color hpColor{0.9f, 0.3f, 0.3f, 1};

  void Awake() override;
  void Start() override;
  void Update() override;

  void EnemyTurn(const std::shared_ptr<Role>& role);
  void EnemyActions();
  std::vector<Vec2> Pathfinding(Vec2 start, Vec2 end);
  Task IEConstanSpeedMove(std::function<void()> onComplete, std::function<void()> onUpdate);
  void TryAttack();
  Task AttackPlayer(std::function<void()> onComplete);
  void EnemyTurnEnd();
  void Hurt();
  void ThisDestroy();
  // True when this enemy's record was found (the index and HP are then fresh).
  bool GetRoleIndexInMainMapData();

  bool inGrid(Vec3 v) const;
  RaycastHit2D LinecastGetHit(BoxCollider2D* own, BoxCollider2D* player, Vec3 start, Vec3 end);
  bool CheckCanMove(BoxCollider2D* own, BoxCollider2D* player, Vec3 start, Vec3 end);

  // ---- what the enemy shows of itself (looks only) ----
  // The share of its full HP that its bar shows now, 0..1.
  float ShownHpShare() const;
  // The blow mark's text ("攻10").
  std::string ShownBlow() const;
  bool Dying() const { return dyingLeft_ > 0 || removalScheduled_; }
  static constexpr float kBarWidth = 0.54f;  // cells

 private:
  void MakeBadges();
  // Brings the bar to the role record's HP.
  void ShowHp();
  void ShowDying();
  void AfterWalk();
  BoxCollider2D* PlayerCollider() const;

  ObjectRef player_;
  bool removalScheduled_ = false;
  bool removed_ = false;
  ObjectRef hpFill_, hpBack_, blowMark_;
  float dyingLeft_ = 0;  // seconds of the kill effect still to play
};

}  // namespace fc
