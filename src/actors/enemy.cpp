#include "grid/step_probe.h"
#include "actors/enemy.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "grid/enemy_probes.h"
#include "actors/path_search.h"
#include "actors/walk.h"
#include "frontend/audio_manager.h"
#include "game/current_map.h"
#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/sprite_renderer.h"
#include "world/create_asset_menu_role.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "grid/my_util_grid.h"
#include "world/role.h"

namespace fc {

void Enemy::Awake() {
  const MyData& d = MyData::Instance();
  movePath.clear();
  movePathIndex = 0;
  HP = d.enemyMaxHP;
  action = d.enemyMaxAction;
  canMove = false;
  roleIndexInMainMapData = 0;
  animator_ = gameObject()->GetComponent<Animator>();
  rb_ = gameObject()->GetComponent<Rigidbody2D>();
  boxCollider_ = gameObject()->GetComponent<BoxCollider2D>();
  if (GameObject* gm = Engine::Current().scenes.Find("GameManager")) gameManager = gm->GetComponent<GameManager>();
  player_ = ObjectRef(Engine::Current().scenes.Find("Player"));
  OnMessage("EnemyTurn", [this](std::shared_ptr<Role> role) { EnemyTurn(role); });
  OnMessage("Hurt", [this] { Hurt(); });
  OnMessage("ThisDestroy", [this] { ThisDestroy(); });
}

void Enemy::Update() {
  if (canMove) EnemyActions();
}

Vec2 Enemy::BodyPosition() const { return rb_ ? rb_->position() : transform().position().xy(); }

BoxCollider2D* Enemy::PlayerCollider() const {
  GameObject* p = player_.Get();
  return p ? p->GetComponent<BoxCollider2D>() : nullptr;
}

void Enemy::EnemyTurn(const std::shared_ptr<Role>& role) {
  action = role && role->RoleData ? role->RoleData->maxAction : 0;
  player_ = ObjectRef(Engine::Current().scenes.Find("Player"));
  movePath.clear();
  if (GameObject* p = player_.Get()) {
    const Vec3 t = MyUtil::GetIntPosition(p->transform.position());
    movePath = Pathfinding(BodyPosition(), t.xy());
  }
  canMove = true;
}

void Enemy::EnemyActions() {
  canMove = false;
  if (action < 1) {
    EnemyTurnEnd();
    return;
  }
  if (movePath.size() < 3) {
    TryAttack();
    return;
  }
  StartTask(IEConstanSpeedMove([this] { AfterWalk(); }, nullptr));
}

std::vector<Vec2> Enemy::Pathfinding(Vec2 start, Vec2 end) {
  const EnemyStepProbe probe(boxCollider_);
  // The player's collider is fetched for every test, as it may change between steps.
  return PathSearch(start, end, [this, &probe](Vec3 a, Vec3 b) { return probe.CheckCanMove(PlayerCollider(), a, b); });
}

Task Enemy::IEConstanSpeedMove(std::function<void()> onComplete, std::function<void()> onUpdate) {
  movePathIndex = 0;
  const float speed = MyData::Instance().enemySpeed;
  for (;;) {
    const Vec3 beforePlayer(movePath[movePath.size() - 2]);
    if (transform().position() == beforePlayer || action <= 0) {
      if (onComplete) onComplete();
      co_return;
    }
    const Vec3 c(movePath[static_cast<size_t>(movePathIndex)]);
    const Vec3 p = MoveTowards(transform().position(), c, speed * Time::deltaTime());
    transform().setPosition(p);
    if (p == c) {
      if (movePathIndex != 0) --action;
      ++movePathIndex;
    }
    if (onUpdate) onUpdate();
    co_await NextFrame{};
  }
}

void Enemy::AfterWalk() {
  if (GetRoleIndexInMainMapData())
    CurrentMapRecord()->roles[static_cast<size_t>(roleIndexInMainMapData)]->position = transform().position();
  TryAttack();
}

void Enemy::TryAttack() {
  GameObject* p = player_.Get();
  if (p && action >= 1) {
    const Rigidbody2D* prb = p->GetComponent<Rigidbody2D>();
    const Vec2 body = prb ? prb->position() : p->transform.position().xy();
    const Vec3 cell = MyUtil::GetIntPosition(Vec3(body));
    if (Vec2::Distance(BodyPosition(), cell.xy()) == 1) {
      StartTask(AttackPlayer([this] { TryAttack(); }));
      return;
    }
  }
  EnemyTurnEnd();
}

Task Enemy::AttackPlayer(std::function<void()> onComplete) {
  --action;
  if (GameObject* p = player_.Get()) p->SendMessage("Hurt");
  co_await WaitSeconds{0.5f};
  if (onComplete) onComplete();
}

void Enemy::EnemyTurnEnd() {
  StopAllTasks();
  if (gameManager) gameManager->gameObject()->SendMessage("EveryEnemyTurn");
}

void Enemy::Hurt() {
  if (animator_) animator_->SetTrigger("Hurt");
  const bool found = GetRoleIndexInMainMapData();
  // In 64 bits and clamped: neither a blow nor a loaded HP may overflow.
  const float attack = std::clamp(MyData::Instance().playerAttack, 0.0f, 1.0e9f);
  HP = static_cast<int>(std::max<int64_t>(int64_t{HP} - static_cast<int64_t>(attack), INT_MIN));
  if (found) CurrentMapRecord()->roles[static_cast<size_t>(roleIndexInMainMapData)]->hp = HP;
  // One removal however many lethal blows land in the 0.3 s before it.
  if (HP <= 0 && !removalScheduled_) {
    removalScheduled_ = true;
    if (gameManager) gameManager->EnemyBeaten();
    Invoke("ThisDestroy", 0.3f);
  }
  if (AudioManager* a = AudioManager::Alive()) a->PlaySFX("demage");
}

bool Enemy::GetRoleIndexInMainMapData() {
  auto record = CurrentMapRecord();
  if (!record) return false;
  bool found = false;
  for (size_t i = 0; i < record->roles.size(); ++i) {
    if (record->roles[i] && record->roles[i]->go.Get() == gameObject()) {
      roleIndexInMainMapData = static_cast<int>(i);
      found = true;
    }
  }
  if (found) HP = record->roles[static_cast<size_t>(roleIndexInMainMapData)]->hp;
  return found;
}

void Enemy::ThisDestroy() {
  if (removed_) return;
  removed_ = true;
  // Only this enemy's own record may go; a stale index would hit another enemy.
  if (GetRoleIndexInMainMapData()) CurrentMapRecord()->RemoveRoleByIndex(roleIndexInMainMapData);
  gameObject()->scene()->Destroy(gameObject());
}

bool Enemy::inGrid(Vec3 v) const { return enemy_probes::inGrid(v); }

RaycastHit2D Enemy::LinecastGetHit(BoxCollider2D* own, BoxCollider2D* player, Vec3 start, Vec3 end) {
  return enemy_probes::LinecastGetHit(own, player, start, end);
}

bool Enemy::CheckCanMove(BoxCollider2D* own, BoxCollider2D* player, Vec3 start, Vec3 end) {
  return enemy_probes::CheckCanMove(own, player, start, end);
}

}  // namespace fc
