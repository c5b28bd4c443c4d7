// One software-rendered frame of a game-like screen at phone size (540 x 1080): a 7 x 10
// floor, walls on a tile map, items, actors, arrows, the weather row (about 100 sprites) and
// a top and bottom bar of framed widgets with texts. Goal: a median of 4 ms or less.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/backend/sdl/sdl_backend.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/tilemap/tilemap.h"
#include "platform/ui/ui.h"

namespace fc {
namespace {

// Times how long an offscreen renderer takes to draw one fixed scene, with the building of that
// scene kept out of the figure. The screen object owns the engine, registers a scene whose
// callback fills it through small helpers for world sprites and interface widgets, and loads it at
// once. The benchmark then draws that scene once untimed and repeatedly in the timed loop. No code
// here steps the engine between draws, so the same content is drawn each time.
GameObject* Put(Scene& s, const std::string& sprite, Vec2 at, int order) {
  GameObject* o = s.CreateGameObject(sprite);
  o->transform.localPosition = Vec3(at);
  auto* sr = o->AddComponent<SpriteRenderer>();
  sr->sprite = sprite;
  sr->sortingOrder = order;
  return o;
}

// Dereferences the parent, so it must not be null; the position is local to that parent.
GameObject* Widget(Scene& s, GameObject* parent, Vec2 at, Vec2 size) {
  GameObject* o = s.CreateGameObject("Widget", &parent->transform);
  o->transform.localPosition = Vec3(at);
  o->transform.size = size;
  return o;
}

// The label is a child widget at offset zero with the frame's own size, so it moves with the
// frame. An empty label creates no child.
void Framed(Scene& s, GameObject* parent, Vec2 at, Vec2 size, const std::string& frame, const std::string& label) {
  GameObject* w = Widget(s, parent, at, size);
  auto* img = w->AddComponent<Image>();
  img->sprite = frame;
  img->sliced = true;
  w->AddComponent<Button>();
  if (!label.empty()) {
    auto* t = Widget(s, w, {0, 0}, size)->AddComponent<Text>();
    t->text = label;
    t->fontSize = 44;
    t->color = {1, 0.96f, 0.85f, 1};
    t->outline = true;
  }
}

std::filesystem::path AssetRoot() {
#ifdef FC_ASSET_SOURCE_DIR
  return FC_ASSET_SOURCE_DIR;
#else
  // Two levels up from this source file, then assets; a relative __FILE__ therefore resolves
  // against the working directory.
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
#endif
}

struct Screen {
  // Declared before the engine so that it is destroyed after it: the tilemap is handed this
  // object's address.
  RuleTile wall;
  std::unique_ptr<Engine> engine;

  Screen() {
    auto data = std::filesystem::temp_directory_path() / "farcorner-render-bench";
    std::filesystem::create_directories(data);
    engine = std::make_unique<Engine>(EngineConfig{AssetRoot(), data, 1});
    wall.defaultSprite = "Tiles/Wall/w_wwww_0";
    // The callback captures this, so the Screen must stay at its address while the engine may run
    // it. Registration has to precede the load below.
    engine->scenes.Register("Bench", [this](Scene& s) { Build(s); });
    engine->scenes.LoadNow("Bench");
  }

  void Build(Scene& s) {
    GameObject* bg = Put(s, "UI/GameBackground", {0, 0}, -1);
    bg->GetComponent<SpriteRenderer>()->size = {1080.0f / 128, 2160.0f / 128};
    for (int x = -3; x <= 3; ++x)
      for (int y = -4; y <= 5; ++y) Put(s, "Sprites/Floor", {float(x), float(y)}, 0);
    GameObject* walls = s.CreateGameObject("MainMapWall");
    auto* tm = walls->AddComponent<Tilemap>();
    // These rows include the corners, so the columns below need only y 0 and 1: 12 cells closing a
    // 4 x 4 ring around a 2 x 2 hole.
    for (int x = -2; x <= 1; ++x) {
      tm->SetTile({x, 2}, &wall);
      tm->SetTile({x, -1}, &wall);
    }
    for (int y = 0; y <= 1; ++y) {
      tm->SetTile({-2, y}, &wall);
      tm->SetTile({1, y}, &wall);
    }
    const char* items[] = {"Sprites/Apple", "Sprites/Bread", "Sprites/Medkit"};
    // i / 3 is an integer division that picks the row: i = 4 gives Bread at (0, 1), i = 2 gives
    // Medkit at (2, -3).
    for (int i = 0; i < 6; ++i) Put(s, items[i % 3], {float(i % 3 - 1) * 2, float(i / 3) * 4 - 3}, 2);
    Put(s, "Sprites/Exit", {3, 5}, 2);
    Put(s, "Sprites/UpArrow", {0, 5}, 2);
    Put(s, "Sprites/DownArrow", {0, -4}, 2);
    Put(s, "Sprites/LeftArrow", {-3, 0}, 2);
    Put(s, "Sprites/RightArrow", {3, 0}, 2);
    const char* foes[] = {"Sprites/Wolf", "Sprites/Zombie"};
    for (int i = 0; i < 4; ++i) Put(s, foes[i % 2], {float(i - 2), 4}, 3);
    Put(s, "Sprites/Player", {0, 0}, 3)->AddComponent<Animator>()->spriteWhile = {"Hp", 0, "Sprites/PlayerDead"};
    const char* weather[] = {"Sprites/Sunny", "Sprites/Cloudy", "Sprites/Rain"};
    for (int i = 0; i < 3; ++i) Put(s, weather[i], {float(i - 1), 6}, 4);

    GameObject* canvas = s.CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* top = Widget(s, canvas, {0, 960}, {1040, 200});
    auto* panel = top->AddComponent<Image>();
    panel->sprite = "UI/Panel";
    panel->sliced = true;
    const char* stats[] = {"血 100", "饱 87", "行动力 42"};
    for (int i = 0; i < 3; ++i) {
      // Relative to the top bar, x is -360, -60 and 240; a step of 300 leaves 20 between boxes 280
      // wide.
      auto* t = Widget(s, top, {float(i - 1) * 300 - 60, 0}, {280, 80})->AddComponent<Text>();
      t->text = stats[i];
      t->fontSize = 52;
      t->color = {1, 1, 1, 1};
    }
    Widget(s, top, {430, 0}, {128, 128})->AddComponent<Image>()->sprite = "Icons/icon-iHappy";
    Framed(s, canvas, {-300, -900}, {300, 150}, "UI/Button", "地图");
    Framed(s, canvas, {0, -900}, {220, 150}, "UI/Button", "菜单");
    Framed(s, canvas, {300, -950}, {300, 150}, "UI/Button", "结束回合");
    auto* tip = Widget(s, canvas, {0, -650}, {900, 100})->AddComponent<Text>();
    tip->text = "行动力不足";
    tip->fontSize = 56;
    tip->color = {1, 0.9f, 0.4f, 0.6f};
  }
};

// Runs anew for each repetition, so each one builds its own screen and renderer before timing
// starts.
void BM_RenderGameScreen(benchmark::State& state) {
  Screen screen;
  OffscreenRenderer r(540, 1080);
  if (!r.ok()) {
    state.SkipWithError(r.error().c_str());
    return;
  }
  r.Draw(*screen.engine);  // loads the textures and renders the texts once
  // Saved before the loop, so writing the picture is never timed; with the variable unset nothing
  // is written.
  if (const char* shot = std::getenv("FC_BENCH_SHOT")) r.SavePng(shot);
  for (auto _ : state) {
    bool ok = r.Draw(*screen.engine);
    benchmark::DoNotOptimize(ok);
  }
  // Tells runs with text from runs without, whose times are not comparable.
  state.counters["text"] = r.textAvailable() ? 1 : 0;
}
BENCHMARK(BM_RenderGameScreen)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace fc
