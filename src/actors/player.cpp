#include "grid/step_probe.h"
#include "actors/player.h"

#include <algorithm>

#include "actors/board_hints.h"
#include "actors/enemy.h"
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
#include "world/item.h"
#include "world/role.h"

namespace fc {

void Player::Awake() {
  TakeBody();
  actionSpend = MyData::Instance().actionSpend;
  OnMessage("Hurt", [this] { Hurt(); });
  // Asked by the UI as the keys come; no player on the screen, no board to take them.
  Engine::Current().input.boardTakesArrows = [] {
    GameObject* o = Engine::Current().scenes.Find("Player");
    Player* p = o ? o->GetComponent<Player>() : nullptr;
    return p && p->BoardLive();
  };
}

void Player::Update() {
  if (attackCd > 0) attackCd -= 1;
  DropWhatTheBoardLost();
  if (kept_ && attackCd == 0) {
    const Vec2 cell = *kept_;
    const bool meantAsBlow = keptOnEnemy_;
    kept_.reset();
    // A blow meant for an enemy that died meanwhile must not become a walk into its cell.
    const GameObject* enemy = meantAsBlow ? EnemyOnCell(cell) : nullptr;
    const Enemy* e = enemy ? enemy->GetComponent<Enemy>() : nullptr;
    if (!meantAsBlow || (enemy && (!e || e->HP > 0))) TapBoard(cell);
  }
  PlayerActionsIfTapped();
  MoveCursor();
  // An enemy under the cursor shows its own reach, as a pressed one does; enemies move, so the
  // cell decides, not the enemy last seen there.
  if (cursor_)
    if (auto* hints = BoardHints::Find()) hints->Focus(BoardLive() ? EnemyOnCell(*cursor_) : nullptr);
  HurryIfKeyed();
  // The cool-down counts frames: they must keep coming until it has run out.
  if (attackCd > 0) Engine::Current().RequestFrame();
}

void Player::PlayerActionsIfTapped() {
  if (!gameManager) return;
  const Input::FrameState& f = Engine::Current().input.frame;
  // A press a widget took goes to the widget alone; it still ends the preview.
  if (f.down && f.downForUi) {
    if (preview_) DismissPreview();
    return;
  }
  if (!Input::GetMouseButtonDown(0)) return;
  TapBoard(MyUtil::GetIntPosition(Camera::ScreenToWorldPoint(Input::mousePosition())).xy());
}

void Player::TapBoard(Vec2 cell) {
  const bool accepted =
      GameManager::inputValidity && gameManager->Action() >= MyData::Instance().actionSpend && attackCd == 0;
  if (preview_) {
    const bool same = *preview_ == cell;
    DismissPreview();
    // Elsewhere the tap only takes the preview away: a near miss beside it must not spend.
    if (same && accepted) ActOn(cell, false);
    return;
  }
  if (accepted) {
    ActOn(cell, true);
  } else if (gameManager->EnemyTurn()) {
    // The board is the enemies' now: a tap on it asks for their pace, and is spent on that. The
    // tapped cell answers it, where no enemy moves in sight as much as anywhere.
    if (gameManager->HurryEnemyTurn())
      if (TapFeedback* fb = TapFeedback::Find()) fb->ShowTap(cell);
  } else if (GameManager::inputValidity && !gameManager->GameStop() && attackCd > 0) {
    // The strike is still swinging: the tap waits for it, the latest one being the intent.
    kept_ = cell;
    keptOnEnemy_ = EnemyOnCell(cell) != nullptr;
  } else if (GameManager::inputValidity && !gameManager->GameStop() && attackCd == 0) {
    // Out of action: the tap can only ask about an enemy.
    ToggleThreatOrRefuse(cell);
  }
}

bool Player::BoardLive() const {
  return gameManager && GameManager::inputValidity && gameManager->MyTurn() && !gameManager->GameStop() &&
         !GameManager::winningTheGame && gameManager->HP() > 0 && RunningTaskCount() == 0 && !ui::ModalLayerOpen();
}

void Player::DropWhatTheBoardLost() {
  if (!preview_ && !kept_ && !cursor_) return;
  const bool live = BoardLive();
  if (!live) {
    if (preview_) DismissPreview();
    kept_.reset();
  }
  if (!cursor_) return;
  if (auto* fb = TapFeedback::Find()) {
    // A button with the focus ring takes Enter: the cursor steps aside until an arrow moves it.
    if (live && Engine::Current().input.focusedWidgetId == 0) fb->ShowCursor(*cursor_);
    else fb->HideCursor();
  }
}

void Player::MoveCursor() {
  const Input::FrameState& f = Engine::Current().input.frame;
  if (f.keysLeft.empty() || !gameManager) return;
  const MyData& d = MyData::Instance();
  const int minX = -(d.mainMapCols / 2), maxX = d.mainMapCols / 2;
  const int minY = d.mainMapYOffset - d.mainMapRows / 2, maxY = minY + d.mainMapRows - 1;
  for (Key k : f.keysLeft) {
    if (k == Key::Enter) {
      // During the enemies' turn Enter hurries them (below); it is no tap.
      if (cursor_ && BoardLive()) TapBoard(*cursor_);
      continue;
    }
    Vec2 step;
    if (k == Key::Left) step = {-1, 0};
    else if (k == Key::Right) step = {1, 0};
    else if (k == Key::Up) step = {0, 1};
    else if (k == Key::Down) step = {0, -1};
    else continue;
    if (!BoardLive()) continue;
    // The first arrow shows the cursor where the player stands.
    if (!cursor_) {
      cursor_ = MyUtil::GetIntPosition(transform().position()).xy();
    } else {
      cursor_->x = std::clamp(cursor_->x + step.x, static_cast<float>(minX), static_cast<float>(maxX));
      cursor_->y = std::clamp(cursor_->y + step.y, static_cast<float>(minY), static_cast<float>(maxY));
    }
    if (auto* fb = TapFeedback::Find()) fb->ShowCursor(*cursor_);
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
  ActOn(MyUtil::GetIntPosition(Camera::ScreenToWorldPoint(Input::mousePosition())).xy(), true);
}

void Player::ActOn(Vec2 cell, bool mayPreview) {
  // Off while the tap is worked out; every way out below turns it back on, the walk at its end.
  MyUtil::SetBaseInputValidity(false);
  const Vec3 t(cell);
  movePath = Pathfinding(BodyPosition(), t.xy());
  TapFeedback* fb = TapFeedback::Find();
  if (fb) fb->ShowTap(t.xy());
  if (movePath.size() >= 2) {
    if (mayPreview) {
      const WalkPlan plan = PlanWalk(movePath);
      if (NeedsPreview(movePath, plan)) {
        MyUtil::SetBaseInputValidity(true);
        ShowPreview(cell, plan);
        return;
      }
    }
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
    MyUtil::SetBaseInputValidity(true);
  } else if (d == 0) {
    MyUtil::SetBaseInputValidity(true);
    LinecastPlayerTouchArrow();
  } else {
    // Out of reach: the tap costs nothing.
    ToggleThreatOrRefuse(t.xy());
    MyUtil::SetBaseInputValidity(true);
  }
}

void Player::ToggleThreatOrRefuse(Vec2 cell) {
  GameObject* enemy = EnemyOnCell(cell);
  BoardHints* hints = enemy ? BoardHints::Find() : nullptr;
  if (hints) hints->ToggleThreat(enemy);
  else if (auto* fb = TapFeedback::Find()) fb->ShowRefused(cell);
}

Player::WalkPlan Player::PlanWalk(const std::vector<Vec2>& path) const {
  WalkPlan plan;
  if (!gameManager) return plan;
  // Pick-ups by cell, as the walk's trigger contacts would meet them.
  std::vector<std::pair<Vec2, std::shared_ptr<const CreateAssetMenuItem>>> items;
  Item finder;
  Engine::Current().scenes.ForEachObject([&](GameObject& o) {
    if ((o.tag == "Food" || o.tag == "Cure") && !o.destroyPending() && o.activeInHierarchy())
      if (auto def = finder.FindItemByFileName(o.name))
        items.emplace_back(MyUtil::GetIntPosition(o.transform.position()).xy(), def);
  });
  int action = gameManager->Action(), hp = gameManager->HP(), food = gameManager->Food();
  const int least = MyData::Instance().actionSpend;
  for (size_t i = 1; i < path.size(); ++i) {
    // The walk looks before each step; the cell's cost is charged on arrival, after the
    // pick-up there was touched on the way in.
    if (action < least) break;
    for (const auto& [cell, def] : items) {
      if (cell != path[i]) continue;
      const int dh = std::clamp(hp + def->hpChange, 0, 100) - hp;
      const int df = std::clamp(food + def->foodChange, 0, 100) - food;
      const int da = std::clamp(action + def->actionChange, 0, 100) - action;
      hp += dh, food += df, action += da;
      // The stat the pick-up is for is the one it changes most.
      int amount = dh, most = std::abs(def->hpChange);
      if (std::abs(def->foodChange) > most) amount = df, most = std::abs(def->foodChange);
      if (std::abs(def->actionChange) > most) amount = da;
      plan.gains.push_back({cell, amount});
    }
    action = std::clamp(action - actionSpend, 0, 100);
    plan.stop = i;
  }
  plan.actionLeft = action;
  return plan;
}

bool Player::NeedsPreview(const std::vector<Vec2>& path, const WalkPlan& plan) const {
  if (plan.stop + 1 < path.size()) return true;
  return ArrowOnCell(path.back()) && plan.actionLeft < MyData::Instance().nextMapSpend;
}

bool Player::ArrowOnCell(Vec2 cell) const {
  bool found = false;
  Engine::Current().scenes.ForEachObject([&](GameObject& o) {
    if (!found && !o.destroyPending() && o.activeInHierarchy() &&
        (o.name == "UpArrow" || o.name == "DownArrow" || o.name == "LeftArrow" || o.name == "RightArrow") &&
        MyUtil::GetIntPosition(o.transform.position()).xy() == cell)
      found = true;
  });
  return found;
}

void Player::ShowPreview(Vec2 cell, const WalkPlan& plan) {
  preview_ = cell;
  // The preview's time-out is the only delayed call this component makes.
  CancelInvoke();
  Invoke([this] { DismissPreview(); }, kPreviewSeconds);
  TapFeedback* fb = TapFeedback::Find();
  if (!fb) return;
  TapFeedback::PreviewLook look;
  for (size_t i = 1; i < movePath.size(); ++i) (i <= plan.stop ? look.covered : look.rest).push_back(movePath[i]);
  look.stop = movePath[plan.stop];
  const int spent = static_cast<int>(plan.stop) * actionSpend;
  look.cost = std::string("-").append(std::to_string(spent)).append(" → ").append(std::to_string(plan.actionLeft));
  for (const WalkPlan::Gain& g : plan.gains) look.gains.push_back({g.cell, FloatingText::Signed(g.amount)});
  fb->ShowPreview(look);
}

void Player::DismissPreview() {
  preview_.reset();
  CancelInvoke();
  if (auto* fb = TapFeedback::Find()) fb->ClearPreview();
}

std::vector<Vec2> Player::Pathfinding(Vec2 start, Vec2 end) {
  const PlayerStepProbe probe(boxCollider_);
  return PathSearch(start, end, CellStepTest{[&probe](Vec3 a, Vec3 b) { return probe.CheckCanMove(a, b); },
                                             [&probe](int x, int y) { return probe.CellSteps(x, y); }});
}

Task Player::IEConstanSpeedMove(std::function<void()> onComplete, std::function<void()> onUpdate) {
  // To the path's last cell, while the action pays a step; each cell charged through the manager.
  WalkRule rule;
  rule.speed = MyData::Instance().playerSpeed;
  rule.mayStep = [this] { return gameManager->Action() >= MyData::Instance().actionSpend; };
  rule.pay = [this] { gameManager->SetAction(gameManager->Action() - actionSpend); };
  return WalkAlong(std::move(rule), std::move(onComplete), std::move(onUpdate));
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
  MyUtil::SetBaseInputValidity(true);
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
