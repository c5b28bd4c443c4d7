#include "grid/step_probe.h"
#include "actors/enemy.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "grid/enemy_probes.h"
#include "actors/path_search.h"
#include "actors/walk.h"
#include "frontend/audio_manager.h"
#include "game/current_map.h"
#include "game/floating_text.h"
#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/motion.h"
#include "platform/scene/scene.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/scene/time.h"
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
  TakeBody();
  player_ = ObjectRef(Engine::Current().scenes.Find("Player"));
  OnMessage("EnemyTurn", [this](std::shared_ptr<Role> role) { EnemyTurn(role); });
  OnMessage("Hurt", [this] { Hurt(); });
  OnMessage("ThisDestroy", [this] { ThisDestroy(); });
}

void Enemy::Start() {
  MakeBadges();
  ShowHp();
}

void Enemy::Update() {
  if (canMove) EnemyActions();
  if (dyingLeft_ > 0) ShowDying();
}

namespace {
// Steps the path search takes at most (PathSearch).
constexpr int kSearchReach = 21;
// The badges sit above the board's marks and under the floating numbers.
constexpr int kBadgeOrder = 8;
// One row under the sprite, clear of the numbers that float over it: the bar, then the blow.
constexpr float kBarX = -0.17f, kBarY = -0.42f, kBarHeight = 0.1f, kBarRim = 0.025f;
// The kill effect plays within the wait before removal, never past it.
constexpr float kDyingSeconds = 0.28f;

GameObject* Badge(GameObject* owner, const char* name, Vec3 at) {
  GameObject* o = owner->scene()->CreateGameObject(name, &owner->transform);
  o->transform.localPosition = at;
  return o;
}
}  // namespace

void Enemy::MakeBadges() {
  GameObject* back = Badge(gameObject(), "HpBarBack", Vec3(kBarX, kBarY, 0));
  auto* br = back->AddComponent<SpriteRenderer>();
  br->solid = true;
  br->color = Color{0.08f, 0.06f, 0.08f, 0.9f};
  br->size = {kBarWidth + 2 * kBarRim, kBarHeight + 2 * kBarRim};
  br->sortingOrder = kBadgeOrder;
  hpBack_ = ObjectRef(back);
  GameObject* fill = Badge(gameObject(), "HpBar", Vec3(kBarX, kBarY, 0));
  auto* fr = fill->AddComponent<SpriteRenderer>();
  fr->solid = true;
  fr->color = hpColor;
  fr->size = {kBarWidth, kBarHeight};
  fr->sortingOrder = kBadgeOrder;
  hpFill_ = ObjectRef(fill);
  // The blow: what one strike of this enemy takes from the player.
  GameObject* blow = Badge(gameObject(), "BlowMark", Vec3(kBarX + kBarWidth / 2 + 0.22f, kBarY, 0));
  auto* label = blow->AddComponent<WorldText>();
  label->text = "攻" + std::to_string(MyData::Instance().enemyAttack);
  label->color = Color{1.0f, 0.86f, 0.5f, 1};
  label->fontSize = 30;
  label->size = {0.62f, 0.26f};
  label->sortingOrder = kBadgeOrder;
  blowMark_ = ObjectRef(blow);
}

void Enemy::ShowHp() {
  GameObject* fill = hpFill_.Get();
  auto* fr = fill ? fill->GetComponent<SpriteRenderer>() : nullptr;
  if (!fr) return;
  // The record's HP, which the rules hold; `HP` is left as the rules last read it.
  int hp = HP, full = MyData::Instance().enemyMaxHP;
  if (auto record = CurrentMapRecord())
    for (const auto& r : record->roles)
      if (r && r->go.Get() == gameObject()) {
        hp = r->hp;
        if (r->RoleData && r->RoleData->maxHp > 0) full = r->RoleData->maxHp;
      }
  const float share = full > 0 ? std::clamp(static_cast<float>(hp) / static_cast<float>(full), 0.0f, 1.0f) : 0.0f;
  fr->size.x = kBarWidth * share;
  fr->visible = share > 0;
  // Filled from the left, so what is gone reads as the dark part on the right.
  fill->transform.localPosition = Vec3(kBarX - kBarWidth / 2 + fr->size.x / 2, kBarY, 0);
}

float Enemy::ShownHpShare() const {
  GameObject* fill = hpFill_.Get();
  auto* fr = fill ? fill->GetComponent<SpriteRenderer>() : nullptr;
  return fr && fr->visible ? fr->size.x / kBarWidth : 0.0f;
}

std::string Enemy::ShownBlow() const {
  GameObject* o = blowMark_.Get();
  auto* label = o ? o->GetComponent<WorldText>() : nullptr;
  return label && o->activeInHierarchy() ? label->text : std::string();
}

void Enemy::ShowDying() {
  dyingLeft_ = std::max(0.0f, dyingLeft_ - Time::deltaTime());
  // The body shrinks and fades; with less motion it is gone at once. Its record and object
  // stay for the rules' wait all the same.
  const float t = motion::Reduced() ? 0.0f : dyingLeft_ / kDyingSeconds;
  if (auto* sr = gameObject()->GetComponent<SpriteRenderer>()) {
    sr->color.a = t;
    sr->visible = t > 0;
    sr->size = Vec2{0.55f + 0.45f * t, 0.55f + 0.45f * t};
  }
  for (ObjectRef* r : {&hpBack_, &hpFill_})
    if (GameObject* o = r->Get())
      if (auto* b = o->GetComponent<SpriteRenderer>()) b->visible = t > 0 && b->visible;
  if (dyingLeft_ > 0) Engine::Current().RequestFrame();
}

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
    // The search ends after 21 steps: a player further off than that is never found, so on a
    // large board most enemies need not search (and build its step table) at all.
    const Vec2 from = BodyPosition();
    if (std::fabs(t.x - from.x) + std::fabs(t.y - from.y) < kSearchReach + 0.5f) movePath = Pathfinding(from, t.xy());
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
  return PathSearch(start, end,
                    CellStepTest{[this, &probe](Vec3 a, Vec3 b) { return probe.CheckCanMove(PlayerCollider(), a, b); },
                                 [this, &probe](int x, int y) { return probe.CellSteps(PlayerCollider(), x, y); }});
}

Task Enemy::IEConstanSpeedMove(std::function<void()> onComplete, std::function<void()> onUpdate) {
  // To the cell before the player's, one point of its own action a cell.
  WalkRule rule;
  rule.stopShort = 1;
  rule.speed = MyData::Instance().enemySpeed;
  rule.mayStep = [this] { return action > 0; };
  rule.pay = [this] { --action; };
  return WalkAlong(std::move(rule), std::move(onComplete), std::move(onUpdate));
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
  const int before = HP;
  HP = static_cast<int>(std::max<int64_t>(int64_t{HP} - static_cast<int64_t>(attack), INT_MIN));
  if (found) CurrentMapRecord()->roles[static_cast<size_t>(roleIndexInMainMapData)]->hp = HP;
  ShowHp();
  FloatingText::Show(MyUtil::GetIntPosition(transform().position()).xy(), FloatingText::Signed(HP - before),
                     FloatingText::kHurt);
  // One removal however many lethal blows land in the 0.3 s before it.
  if (HP <= 0 && !removalScheduled_) {
    removalScheduled_ = true;
    if (gameManager) gameManager->EnemyBeaten();
    Invoke("ThisDestroy", 0.3f);
    // The kill: the blow mark goes at once, the body fades within the wait.
    if (GameObject* b = blowMark_.Get()) b->SetActive(false);
    dyingLeft_ = kDyingSeconds;
    ShowDying();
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
