#include "support/game_harness.h"

#include "actors/player.h"
#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"
#include "scenes/scenes.h"
#include "world/my_data.h"
#include "world/save_data.h"

namespace fc::test {

GameHarness::GameHarness(uint64_t seed, const std::string& assets) {
  EngineConfig cfg;
  cfg.assetRoot = assets;
  cfg.dataDir = dir_.path();
  cfg.seed = seed;
  engine_ = std::make_unique<Engine>(cfg);
  // Statics of the game outlive engines; every test starts from a fresh world.
  MyData::ResetInstance();
  SaveData::SetInstance(nullptr);
  GameManager::inputValidity = false;
  GameManager::winningTheGame = false;
  GameManager::isLoadGame = false;
  RegisterGame(*engine_);
  EnsureAudioManager();
}

GameHarness::~GameHarness() {
  engine_.reset();
  SaveData::SetInstance(nullptr);
  MyData::ResetInstance();
}

void GameHarness::Load(const std::string& scene) {
  engine_->scenes.LoadNow(scene);
  Step();
}

void GameHarness::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine_->Step(1.0f / 60.0f);
}

bool GameHarness::StepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Step();
  }
  return done();
}

void GameHarness::TapCell(Vec2 cell) {
  engine_->input.QueueTapAtWorld(cell);
  Step();
}

bool GameHarness::TapWidget(const std::string& name) {
  GameObject* o = Find(name);
  if (!o || !ui::IsUiObject(*o)) return false;
  engine_->input.QueueTapAtCanvas(ui::RectOf(*o).centre);
  Step();
  return true;
}

bool GameHarness::Click(const std::string& buttonName) {
  GameObject* o = Find(buttonName);
  Button* b = o ? o->GetComponent<Button>() : nullptr;
  return b && b->Click();
}

GameObject* GameHarness::Find(const std::string& name) const { return engine_->scenes.Find(name); }

GameManager* GameHarness::gm() const { return GameManager::Instance(); }

Vec3 GameHarness::PlayerPos() const {
  GameObject* p = player();
  return p ? p->transform.position() : Vec3();
}

bool GameHarness::WaitIdle(int maxFrames) {
  return StepUntil(
      [&] {
        GameObject* p = player();
        Player* pl = p ? p->GetComponent<Player>() : nullptr;
        return GameManager::inputValidity && pl && pl->RunningTaskCount() == 0 && gm() && gm()->MyTurn();
      },
      maxFrames);
}

}  // namespace fc::test
