#include "grid/step_probe.h"
#include "actors/player.h"

#include <algorithm>

#include "actors/board_hints.h"
#include "actors/path_search.h"
#include "game/tap_feedback.h"
#include "actors/walk.h"
#include "frontend/audio_manager.h"
#include "game/current_map.h"
#include "game/floating_text.h"
#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "game/my_util_ui.h"
#include "grid/my_util_grid.h"
#include "world/role.h"

namespace fc {

void Player::Awake() {
  animator_ = gameObject()->GetComponent<Animator>();
  rb_ = gameObject()->GetComponent<Rigidbody2D>();
  boxCollider_ = gameObject()->GetComponent<BoxCollider2D>();
  if (GameObject* gm = Engine::Current().scenes.Find("GameManager")) gameManager = gm->GetComponent<GameManager>();
  actionSpend = MyData::Instance().actionSpend;
  OnMessage("Hurt", [this] { Hurt(); });
}

Vec2 Player::BodyPosition() const { return rb_ ? rb_->position() : transform().position().xy(); }

void Player::FlipInput() { GameManager::inputValidity = MyUtil::SwitchBaseInputValidity(GameManager::inputValidity); }

void Player::Update() {
  if (attackCd > 0) attackCd -= 1;
  PlayerActionsIfTapped();
  HurryIfKeyed();
  // The cool-down counts frames: they must keep coming until it has run out.
  if (attackCd > 0) Engine::Current().RequestFrame();
}

void Player::PlayerActionsIfTapped() {
  if (!Input::GetMouseButtonDown(0) || !gameManager) return;
  const bool accepted =
      GameManager::inputValidity && gameManager->Action() >= MyData::Instance().actionSpend && attackCd == 0;
  if (accepted) {
    PlayerActions();
  } else if (gameManager->EnemyTurn()) {
    // The board is the enemies' now: a tap on it asks for their pace, and is spent on that.
    gameManager->HurryEnemyTurn();
  } else if (GameManager::inputValidity && !gameManager->GameStop() && attackCd == 0) {
    const Vec2 cell = MyUtil::GetIntPosition(Camera::ScreenToWorldPoint(Input::mousePosition())).xy();
    // Out of action: an enemy tapped shows or hides its threat, any other cell says no.
    if (GameObject* enemy = EnemyOnCell(cell)) {
      if (auto* hints = BoardHints::Find()) hints->ToggleThreat(enemy);
    } else if (auto* fb = TapFeedback::Find()) {
      fb->ShowRefused(cell);
    }
  }
}

void Player::HurryIfKeyed() {
  if (!gameManager || !gameManager->EnemyTurn() || gameManager->Hurried()) return;
  const auto& keys = Engine::Current().input.frame.keys;
  if (std::find_if(keys.begin(), keys.end(), [](Key k) { return k == Key::Space || k == Key::Enter; }) == keys.end())
    return;
  // A widget that could take the key had it (a panel's button, its hotkey, the focus).
  if (!ui::TopLayerWidgets().empty()) return;
  gameManager->HurryEnemyTurn();
}

void Player::PlayerActions() {
  FlipInput();
  const Vec3 t = MyUtil::GetIntPosition(Camera::ScreenToWorldPoint(Input::mousePosition()));
  movePath = Pathfinding(BodyPosition(), t.xy());
  TapFeedback* fb = TapFeedback::Find();
  if (fb) fb->ShowTap(t.xy());
  if (movePath.size() >= 2) {
    if (fb) fb->ShowPath(movePath);
    StartTask(IEConstanSpeedMove([this] { WalkCompleted(); }, nullptr));
    return;
  }
  const float d = Vec3::Distance(transform().position(), t);
  if (d == 1) {
    RaycastHit2D hit = MyUtil::LinecastGetHit(boxCollider_, Vec3(BodyPosition()), t);
    GameObject* enemy = hit && hit.tag() == "Enemy" ? hit.gameObject() : nullptr;
    // An enemy standing in a wall tile can strike the player; the wall's edge comes first on
    // the cast, so look for the enemy on that cell or it could never be struck back.
    if (!enemy && hit && hit.tag() == "Wall") enemy = EnemyOnCell(t.xy());
    if (enemy) {
      attackCd = MyData::Instance().playerAttackAnimationTime;
      gameManager->SetAction(gameManager->Action() - actionSpend);
      enemy->SendMessage("Hurt");
    } else if (fb) {
      fb->ShowRefused(t.xy());
    }
    FlipInput();
  } else if (d == 0) {
    FlipInput();
    LinecastPlayerTouchArrow();
  } else {
    // An enemy out of reach: its threat is shown or hidden; the tap costs nothing.
    GameObject* enemy = EnemyOnCell(t.xy());
    BoardHints* hints = enemy ? BoardHints::Find() : nullptr;
    if (hints) hints->ToggleThreat(enemy);
    else if (fb) fb->ShowRefused(t.xy());
    FlipInput();
  }
}

std::vector<Vec2> Player::Pathfinding(Vec2 start, Vec2 end) {
  const PlayerStepProbe probe(boxCollider_);
  return PathSearch(start, end, [&probe](Vec3 a, Vec3 b) { return probe.CheckCanMove(a, b); });
}

Task Player::IEConstanSpeedMove(std::function<void()> onComplete, std::function<void()> onUpdate) {
  movePathIndex = 0;
  const float speed = MyData::Instance().playerSpeed;
  for (;;) {
    const Vec3 last(movePath.back());
    if (transform().position() == last || gameManager->Action() < MyData::Instance().actionSpend) {
      if (onComplete) onComplete();
      co_return;
    }
    const Vec3 c(movePath[static_cast<size_t>(movePathIndex)]);
    const Vec3 p = MoveTowards(transform().position(), c, speed * Time::deltaTime());
    transform().setPosition(p);
    if (p == c) {
      if (movePathIndex == 0) {
        movePathIndex = 1;
      } else {
        gameManager->SetAction(gameManager->Action() - actionSpend);
        ++movePathIndex;
      }
    }
    if (onUpdate) onUpdate();
    co_await NextFrame{};
  }
}

GameObject* Player::EnemyOnCell(Vec2 cell) const {
  GameObject* found = nullptr;
  Engine::Current().scenes.ForEachObject([&](GameObject& o) {
    if (!found && o.tag == "Enemy" && !o.destroyPending() && o.activeInHierarchy() &&
        MyUtil::GetIntPosition(o.transform.position()).xy() == cell)
      found = &o;
  });
  return found;
}

void Player::WalkCompleted() {
  if (auto record = CurrentMapRecord()) {
    int i = record->GetRoleIndexByName("Player");
    if (i >= 0) record->roles[static_cast<size_t>(i)]->position = transform().position();
  }
  if (auto* fb = TapFeedback::Find()) fb->ClearPath();
  // A win switched input off for good; the end of the walk onto the exit must not undo it.
  if (GameManager::winningTheGame) return;
  FlipInput();
  LinecastPlayerTouchArrow();
}

bool Player::LinecastPlayerTouchArrow() {
  const Vec2 p = BodyPosition();
  // The player's own collider is looked through, never switched off.
  Collider2D* const own[1] = {boxCollider_};
  RaycastHit2D hit = Physics2D::Linecast({p, p, LayerMask::GetMask({"Arrows"}), own});
  if (!hit) return false;
  const std::string& n = hit.gameObject()->name;
  int flag;
  if (n == "UpArrow") flag = 0;
  else if (n == "DownArrow") flag = 1;
  else if (n == "LeftArrow") flag = 2;
  else if (n == "RightArrow") flag = 3;
  else return false;
  if (gameManager) gameManager->gameObject()->SendMessage("TouchArrow", flag);
  return true;
}

void Player::Hurt() {
  if (animator_) animator_->SetTrigger("Hurt");
  if (gameManager) {
    const int before = gameManager->HP();
    gameManager->SetHP(before - MyData::Instance().enemyAttack);
    // What the blow took, which at low HP is less than the blow.
    FloatingText::Show(MyUtil::GetIntPosition(transform().position()).xy(),
                       FloatingText::Signed(gameManager->HP() - before), FloatingText::kHurt);
  }
  if (AudioManager* a = AudioManager::Alive()) a->PlaySFX("demage");
}

void Player::OnTriggerEnter2D(Collider2D* other) {
  if (GameManager* gm = GameManager::Instance()) gm->OnTriggerItems(other);
}

}  // namespace fc
