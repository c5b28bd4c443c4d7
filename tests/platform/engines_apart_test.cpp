/*
 * Runs two or three engines in one process and checks that what one does is not seen by another:
 * layer names, physics changes, kept objects, storage and sound ids. A World owns an engine on
 * temporary folders of its own. Static calls such as LayerMask and Physics2D answer for the
 * current engine, so code outside a frame opens an Engine::Scope to choose which one, and the
 * scope restores the previous engine when it closes. Without a scope the newest living engine is
 * the current one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/storage/lasting.h"
#include "support/temp_dir.h"

namespace fc {
namespace {

// One engine on assets of its own: its layer names are `layers`.
struct World {
  // Declared before the engine, so the folders are destroyed after it and are still there while it
  // shuts down.
  test::TempDir assets, data;
  std::unique_ptr<Engine> engine;
  explicit World(const std::string& layers, uint64_t seed = 1) {
    // The stream is a temporary, closed at the end of this statement, so the names are on disk
    // before the engine is made.
    std::ofstream(assets.path() / "Layers.json") << layers;
    engine = std::make_unique<Engine>(EngineConfig{assets.path(), data.path(), seed});
    engine->scenes.Register("Empty", [](Scene&) {});
    engine->scenes.LoadNow("Empty");
  }
  Scene& scene() { return *engine->scenes.active(); }
  // Places a collider while this world's engine is current, whichever engine was made last. The
  // layer is a plain index, which means different names in different worlds.
  BoxCollider2D* Box(const std::string& name, Vec2 at, int layer) {
    const Engine::Scope here(*engine);
    GameObject* o = scene().CreateGameObject(name);
    o->layer = layer;
    o->transform.localPosition = Vec3(at);
    return o->AddComponent<BoxCollider2D>();
  }
  std::string Hit(Vec2 a, Vec2 b) {
    // Both the mask and the cast come from static calls, so the scope decides whose layer names
    // and whose colliders are used.
    const Engine::Scope here(*engine);
    const RaycastHit2D h = Physics2D::Linecast(a, b, LayerMask::GetMask({"Collider"}));
    // Returns the name as a copy, or an empty string when the line hits nothing on the layer.
    return h ? h.gameObject()->name : "";
  }
};

// What the static facades answer inside a frame of the engine it runs in.
struct LayerProbe : Component {
  // Must be set before the first frame, as Update dereferences it unchecked.
  std::vector<int>* seen = nullptr;
  void Update() override { seen->push_back(LayerMask::NameToLayer("Collider")); }
};

TEST(EnginesApart, EachKeepsItsLayerNamesAndItsSpatialCachesWhileTheOtherRuns) {
  // The empty names hold places 1 and 2 in B, which puts the same layer name at index 1 in A and
  // index 3 in B.
  World a(R"(["Default", "Collider"])"), b(R"(["Default", "", "", "Collider"])");
  a.Box("WallOfA", {2, 0}, 1);
  // In the same place as A's wall, so a cast that asked the wrong engine would show up by the name
  // it returns.
  b.Box("WallOfB", {2, 0}, 3);
  b.Box("FarOfB", {40, 0}, 3);
  // Enough boxes that B's casts go through its buckets, which a spatial change rebuilds.
  for (int i = 0; i < 12; ++i) b.Box("Filler", {100.0f + static_cast<float>(i), 50}, 3);

  EXPECT_EQ(a.Hit({0, 0}, {5, 0}), "WallOfA") << "A's \"Collider\" is layer 1";
  EXPECT_EQ(b.Hit({0, 0}, {5, 0}), "WallOfB") << "B's is layer 3, though A was made first";

  std::vector<int> inA, inB;
  {
    const Engine::Scope here(*a.engine);
    a.scene().CreateGameObject("Probe")->AddComponent<LayerProbe>()->seen = &inA;
  }
  {
    const Engine::Scope here(*b.engine);
    b.scene().CreateGameObject("Probe")->AddComponent<LayerProbe>()->seen = &inB;
  }
  // No scope is open here and B is the newer engine, so A's probe gets A's answer only if Step
  // makes its own engine current. Taking turns also shows that the engine is put back between
  // frames.
  for (int frame = 0; frame < 3; ++frame) {
    a.engine->Step(1 / 60.0f);
    b.engine->Step(1 / 60.0f);
  }
  ASSERT_FALSE(inA.empty());
  EXPECT_EQ(inA, std::vector<int>(inA.size(), 1)) << "a frame of A asks A's names";
  // Sized by inA, so this also checks that both engines ran Update equally often.
  EXPECT_EQ(inB, std::vector<int>(inA.size(), 3)) << "a frame of B asks B's names";

  // Casts once before the counters are read, so B's buckets have been used by the time A changes.
  ASSERT_EQ(b.Hit({38, 0}, {41, 0}), "FarOfB");
  const uint64_t bAt = b.engine->physics->SpatialChanges(), aAt = a.engine->physics->SpatialChanges();
  {
    const Engine::Scope here(*a.engine);
    a.scene().Find("WallOfA")->transform.localPosition = Vec3(3, 0, 0);
  }
  a.engine->Step(1 / 60.0f);
  EXPECT_GT(a.engine->physics->SpatialChanges(), aAt);
  EXPECT_EQ(b.engine->physics->SpatialChanges(), bAt) << "a move in A wakes none of B's cached queries";
  // The cast ends at x = 2.4: it would pass the wall's old centre at 2 but stops 0.6 short of the
  // new one at 3.
  EXPECT_EQ(a.Hit({0, 0}, {2.4f, 0}), "") << "A's own cast sees the move";
  EXPECT_EQ(b.Hit({38, 0}, {41, 0}), "FarOfB");

  // Names set in code go to the current engine only.
  {
    const Engine::Scope here(*b.engine);
    LayerMask::SetLayerNames({"Default", "Collider"});
  }
  EXPECT_EQ(a.Hit({0, 0}, {5, 0}), "WallOfA");
  const Engine::Scope here(*a.engine);
  EXPECT_EQ(LayerMask::LayerToName(3), "") << "B's renaming reached A";
}

// Kept per engine: what a layer above stores with it, its storage switches, its sound ids.
struct Kept {
  int value = 0;
  bool* gone = nullptr;
  // Reports the moment the engine drops its object. B's copy leaves the pointer null and reports
  // nothing.
  ~Kept() {
    if (gone) *gone = true;
  }
};

// Reads its engine's kept value when the scenes go, as a component that reports in OnDestroy.
struct ReadsKeptOnDestroy : Component {
  bool* sawIt = nullptr;
  bool* keptGone = nullptr;
  // The flag is tested first, so the value is read only while it exists. The 7 also proves which
  // engine is current during the teardown: B's object holds 0.
  void OnDestroy() override { *sawIt = !*keptGone && Engine::Current().Local<Kept>().value == 7; }
};

TEST(EnginesApart, TheirKeptStateStorageAndSoundsStayApart) {
  World a(R"(["Default"])"), b(R"(["Default"])");
  bool aGone = false, sawIt = false;
  a.engine->Local<Kept>().value = 7;
  a.engine->Local<Kept>().gone = &aGone;
  EXPECT_EQ(b.engine->Local<Kept>().value, 0) << "B has a Kept of its own";
  {
    const Engine::Scope here(*a.engine);
    auto* r = a.scene().CreateGameObject("Reader")->AddComponent<ReadsKeptOnDestroy>();
    r->sawIt = &sawIt;
    r->keptGone = &aGone;
  }

  a.engine->storage.FailWritesForTest(true);
  EXPECT_FALSE(a.engine->storage.WriteAtomic("save", "a"));
  EXPECT_TRUE(b.engine->storage.WriteAtomic("save", "b")) << "A's failing disk is not B's";
  // Lifted again so that the next write to A succeeds and would move a change number shared with
  // B.
  a.engine->storage.FailWritesForTest(false);
  // Each folder numbers its own changes: a wait on B's save never hangs on A's writes.
  const uint64_t bChanges = b.engine->storage.lasting().newest;
  ASSERT_TRUE(a.engine->storage.WriteAtomic("save", "a"));
  EXPECT_EQ(b.engine->storage.lasting().newest, bChanges);
  {
    const Engine::Scope here(*b.engine);
    EXPECT_EQ(Lasting::Newest(), bChanges);
  }

  // Each engine numbers its own sound sources: what ran before changes no id.
  int aFirst = 0, bFirst = 0;
  {
    const Engine::Scope here(*a.engine);
    aFirst = a.scene().CreateGameObject("Sound")->AddComponent<AudioSource>()->id();
    // A second source in A before B has any: with one counter for both engines, B's first id would
    // be two above A's first.
    a.scene().CreateGameObject("Sound")->AddComponent<AudioSource>();
  }
  {
    const Engine::Scope here(*b.engine);
    bFirst = b.scene().CreateGameObject("Sound")->AddComponent<AudioSource>()->id();
  }
  EXPECT_EQ(aFirst, bFirst);

  // Ends the engine while both flags are still in scope. OnDestroy has to run first and set sawIt,
  // then the kept object goes and sets aGone.
  a.engine.reset();
  EXPECT_TRUE(sawIt) << "the kept state outlives the scenes of its engine";
  EXPECT_TRUE(aGone) << "and goes with its engine";
  EXPECT_EQ(b.engine->Local<Kept>().value, 0);
}

TEST(EnginesApart, TheCurrentEngineIsTheNewestAliveWhicheverGoesFirst) {
  auto a = std::make_unique<World>(R"(["Default"])");
  auto b = std::make_unique<World>(R"(["Default"])");
  Engine* const bEngine = b->engine.get();
  EXPECT_EQ(&Engine::Current(), bEngine);
  // The older engine goes first, which must not disturb the current one.
  a.reset();
  ASSERT_TRUE(Engine::HasCurrent()) << "the first engine's end left none current while B lives";
  EXPECT_EQ(&Engine::Current(), bEngine);
  {
    // A third engine takes over as the newest; its end at the closing brace hands the place back
    // to B.
    World c(R"(["Default"])");
    EXPECT_EQ(&Engine::Current(), c.engine.get());
    {
      const Engine::Scope here(*bEngine);
      EXPECT_EQ(&Engine::Current(), bEngine);
    }
    EXPECT_EQ(&Engine::Current(), c.engine.get()) << "a scope puts back the engine before it";
  }
  EXPECT_EQ(&Engine::Current(), bEngine);
  b.reset();
  // Holds only if no other engine is alive in the process, so other tests must not leave one
  // behind.
  EXPECT_FALSE(Engine::HasCurrent());
}

}  // namespace
}  // namespace fc
