/*
 * Moves a walker frame by frame along movePath, asking the rule for leave before each move and
 * charging it on arrival at a cell; TakeBody must run first to fill the pointers used here.
 */
#include "actors/walk.h"

#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/scene/time.h"

namespace fc {

void BoardWalker::TakeBody() {
  animator_ = gameObject()->GetComponent<Animator>();
  rb_ = gameObject()->GetComponent<Rigidbody2D>();
  boxCollider_ = gameObject()->GetComponent<BoxCollider2D>();
  if (GameObject* gm = Engine::Current().scenes.Find("GameManager")) gameManager = gm->GetComponent<GameManager>();
}

Vec2 BoardWalker::BodyPosition() const { return rb_ ? rb_->position() : transform().position().xy(); }

Task BoardWalker::WalkAlong(WalkRule rule, std::function<void()> onComplete, std::function<void()> onUpdate) {
  movePathIndex = 0;
  for (;;) {
    // Read anew each frame, so the path must keep more than stopShort cells or the unsigned index
    // wraps; five cells with stopShort 1 stop at index 3.
    const Vec3 stop(movePath[movePath.size() - 1 - rule.stopShort]);
    if (transform().position() == stop || !rule.mayStep()) {
      if (onComplete) onComplete();
      co_return;
    }
    const Vec3 c(movePath[static_cast<size_t>(movePathIndex)]);
    const Vec3 p = MoveTowards(transform().position(), c, rule.speed * Time::deltaTime());
    transform().setPosition(p);
    // MoveTowards returns the target itself once within reach, so this comparison does succeed; a
    // frame's leftover distance is dropped, making one cell a frame the top pace.
    if (p == c) {
      // The walk starts on its first cell: reaching it is free.
      if (movePathIndex != 0) rule.pay();
      ++movePathIndex;
    }
    if (onUpdate) onUpdate();
    co_await NextFrame{};
  }
}

}  // namespace fc
