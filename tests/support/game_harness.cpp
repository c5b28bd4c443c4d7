/*
 * Runs the game headless for tests, one fixed frame at a time, so a test can tap, wait and look at
 * the result. Game state lives partly in the engine and partly in statics, so the constructor and
 * destructor each pair their engine work with ResetGameStatics. Input is queued on the engine and
 * takes effect in a Step, while lookups go by object name through the scenes and give null when
 * nothing matches. For map tests, UseMapTestScene has to come before LoadMain or LoadNewWorldAt,
 * or "Main" is not the short scene.
 */
#include "support/game_harness.h"

#include <fstream>
#include <iterator>

#include "actors/player.h"
#include "game/game_manager.h"
#include "mapgen/main_map_manager.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/engine.h"
#include "platform/scene/motion.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/tilemap/tilemap.h"
#include "platform/ui/ui.h"
#include "scenes/scenes.h"
#include "world/my_data.h"
#include "world/save_data.h"
#include "world/wall_tile_map.h"

namespace fc::test {

void ResetGameStatics() {
  SaveData::SetInstance(nullptr);
  SaveData::SetInstance(nullptr);  // also lets go of the retired one
  MyData::ResetInstance();
  // With input off, WaitIdle cannot succeed until the game itself has switched it on.
  GameManager::inputValidity = false;
  GameManager::winningTheGame = false;
  GameManager::isLoadGame = false;
  motion::SetSystem(false);
}

void BuildMapTestScene(Scene& scene) {
  CreateWallTileMap(scene);
  scene.CreateGameObject("BottomMenuPanel");
  scene.CreateGameObject("GameManager")->AddComponent<GameManager>();
  scene.CreateGameObject("MainMapManager")->AddComponent<MainMapManager>();
}

GameHarness::GameHarness(uint64_t seed, std::filesystem::path assets, Setup setup) {
  if (assets.empty()) {
    ownAssets_ = std::make_unique<TempDir>();
    assets = ownAssets_->path();
  }
  // Copied before `assets` is moved into the engine's config; WriteAsset needs the path later.
  assetDir_ = assets;
  engine_ = std::make_unique<Engine>(EngineConfig{std::move(assets), dir_.path(), seed});
  // Stands before the early return, so engine-only harnesses start from fresh statics too.
  ResetGameStatics();
  if (setup == Setup::kEngine) return;
  RegisterGame(*engine_);
  if (setup == Setup::kGameWithAudio) EnsureAudioManager();
}

GameHarness::~GameHarness() {
  // The engine goes first, so whatever its objects still change in the statics while being
  // destroyed is reset afterwards.
  engine_.reset();
  ResetGameStatics();
}

Scene& GameHarness::scene() const { return *engine_->scenes.active(); }

void GameHarness::WriteData(const std::string& name, const std::string& bytes) const {
  // The temporary stream closes at the end of the statement, so the bytes are written out before
  // the next Step can read them.
  std::ofstream(DataFile(name), std::ios::binary) << bytes;
}

std::string GameHarness::ReadData(const std::string& name) const {
  std::ifstream in(DataFile(name), std::ios::binary);
  // A missing file gives an empty string, the same as an empty file.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void GameHarness::WriteAsset(const std::string& relPath, const std::string& bytes) const {
  const std::filesystem::path f = assetDir_ / relPath;
  std::filesystem::create_directories(f.parent_path());
  std::ofstream(f, std::ios::binary) << bytes;
}

Scene& GameHarness::LoadEmpty(const std::string& name) {
  engine_->scenes.Register(name, [](Scene&) {});
  engine_->scenes.LoadNow(name);
  return scene();
}

void GameHarness::Load(const std::string& scene) {
  engine_->scenes.LoadNow(scene);
  Step();
}

void GameHarness::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine_->Step(HeadlessBackend::kStep);
}

// Tests `done` before each frame and once after the last: with maxFrames 2 that is up to three
// tests around two frames, and none is run if it holds at once.
bool GameHarness::StepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Step();
  }
  return done();
}

void GameHarness::TapCell(Vec2 cell) {
  engine_->input.QueueTapAtWorld(cell);
  // Plays only the press; the release needs another Step from the caller.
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
  Button* b = ComponentOf<Button>(Find(buttonName));
  // Goes straight to the button, without the pointer and without running a frame.
  return b && b->Click();
}

GameObject* GameHarness::Find(const std::string& name) const { return engine_->scenes.Find(name); }

GameManager* GameHarness::gm() const { return GameManager::Instance(); }

Vec3 GameHarness::PlayerPos() const {
  GameObject* p = player();
  // Without a player this is the origin, so check player() where the difference matters.
  return p ? p->transform.position() : Vec3();
}

bool GameHarness::WaitIdle(int maxFrames) {
  return StepUntil(
      [&] {
        // Looked up again each frame, because a scene change during the wait replaces the player
        // object.
        Player* pl = ComponentOf<Player>(player());
        return GameManager::inputValidity && pl && pl->RunningTaskCount() == 0 && gm() && gm()->MyTurn();
      },
      maxFrames);
}

void GameHarness::UseMapTestScene() {
  RegisterMapgenComponents(engine_->registry);
  engine_->scenes.Register("Main", BuildMapTestScene);
}

void GameHarness::LoadMain() { engine_->scenes.LoadNow("Main"); }

void GameHarness::LoadNewWorldAt(int x, int y, int difficulty) {
  // The old save is dropped first so that Instance() starts a new one, and the cell is set before
  // LoadMain because the map is built in that call. `difficulty` is taken as given; the soak test
  // expects 1 + x + y, so 6 for cell (2, 3).
  SaveData::SetInstance(nullptr);
  SaveData& s = SaveData::Instance();
  s.nowPositionInMapIntX = x;
  s.nowPositionInMapIntY = y;
  s.nowLevelDifficulty = difficulty;
  LoadMain();
}

MainMapManager* GameHarness::Builder() const { return ComponentOf<MainMapManager>(Find("MainMapManager")); }
GameManager* GameHarness::Manager() const { return ComponentOf<GameManager>(Find("GameManager")); }
Tilemap* GameHarness::WallMap() const { return ComponentOf<Tilemap>(Find("MainMapWall")); }

WallMapScene::WallMapScene() {
  // Comes first: scene() below needs an active scene.
  h_.LoadEmpty();
  wallTile_.defaultSprite = "Tiles/Wall/wall_0";
  walls_ = CreateWallTileMap(scene());
}

BoxCollider2D* WallMapScene::Actor(const std::string& name, const std::string& tag, Vec2 at, const char* layer) {
  GameObject* o = scene().CreateGameObject(name);
  o->tag = tag;
  o->layer = LayerMask::NameToLayer(layer);
  o->transform.localPosition = Vec3(at);
  o->AddComponent<Rigidbody2D>();
  return o->AddComponent<BoxCollider2D>();
}

}  // namespace fc::test
