#include "platform/engine.h"

#include <cassert>
#include <cstdlib>

#include "platform/audio/audio.h"
#include "platform/engine_access.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/tilemap/tilemap.h"
#include "platform/ui/ui.h"

namespace fc {

namespace {
Engine* g_current = nullptr;

void RegisterBuiltins(ComponentRegistry& reg);
}  // namespace

Resources& CurrentResources() { return Engine::Current().resources; }

Engine::Engine(EngineConfig cfg) : physics(std::make_unique<PhysicsWorld>()), previous_(g_current) {
  g_current = this;
  resources.SetRoot(cfg.assetRoot.empty() ? Resources::FindAssetRoot({}) : cfg.assetRoot);
  storage.SetDataDir(cfg.dataDir.empty() ? Storage::DefaultDataDir() : cfg.dataDir);
  prefs.Bind(&storage);
  if (cfg.seed) random.Seed(*cfg.seed);
  input.layout.width = cfg.screenWidth;
  input.layout.height = cfg.screenHeight;
  audio = std::make_unique<RecorderAudioDevice>();
  RegisterBuiltins(registry);
}

Engine::~Engine() {
  // Objects unregister themselves as the scenes go, so the registry must still be current.
  scenes.Shutdown();
  g_current = previous_;
}

Engine& Engine::Current() {
  assert(g_current && "no engine is running");
  return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

uint64_t Engine::RegisterObject(GameObject* obj) {
  uint64_t id = nextId_++;
  objects_[id] = obj;
  return id;
}

void Engine::UnregisterObject(uint64_t id) { objects_.erase(id); }

GameObject* Engine::Resolve(uint64_t id) const {
  auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : it->second;
}

namespace {
// Components of active objects, in scene order; the list is taken before the walk so that
// objects made during it join next frame.
std::vector<ObjectRef> Snapshot(const SceneManager& sm) {
  std::vector<ObjectRef> out;
  sm.ForEachObject([&](GameObject& o) { out.emplace_back(&o); });
  return out;
}
}  // namespace

void Engine::RunStartsAndUpdates() {
  auto objs = Snapshot(scenes);
  for (auto& ref : objs) {
    GameObject* o = ref.Get();
    if (!o || o->destroyPending() || !o->activeInHierarchy()) continue;
    for (size_t i = 0; i < o->components().size(); ++i) {
      Component* c = o->components()[i].get();
      if (!c->started() && c->enabled) {
        c->MarkStarted();
        c->Start();
      }
    }
  }
  for (auto& ref : objs) {
    GameObject* o = ref.Get();
    if (!o || o->destroyPending() || !o->activeInHierarchy()) continue;
    for (size_t i = 0; i < o->components().size(); ++i) {
      Component* c = o->components()[i].get();
      if (c->started() && c->enabled) c->Update();
    }
  }
}

void Engine::RunTasks() {
  auto objs = Snapshot(scenes);
  for (auto& ref : objs) {
    GameObject* o = ref.Get();
    if (!o || o->destroyPending()) continue;
    for (size_t i = 0; i < o->components().size(); ++i) {
      Component* c = o->components()[i].get();
      c->RunDueTasks(time.frameCount, time.time, time.unscaledTime);
      if (!ref.Get()) break;
      c->RunDueInvokes(time.time);
      if (!ref.Get()) break;
    }
  }
}

void Engine::Step(float unscaledDt) {
  Engine* saved = g_current;
  g_current = this;
  time.Advance(unscaledDt);
  input.BeginFrame();
  ui::ProcessPointer();
  RunStartsAndUpdates();
  RunTasks();
  Physics2D::ProcessTriggerContacts();
  for (auto& hook : afterTasks) hook(*this);
  if (render) render(*this);
  if (Scene* s = scenes.active()) s->FlushDestroyed();
  scenes.persistent().FlushDestroyed();
  scenes.ApplyPendingLoad();
  g_current = saved;
}

// ---- static facades ----
float Time::deltaTime() { return Engine::Current().time.deltaTime; }
float Time::unscaledDeltaTime() { return Engine::Current().time.unscaledDeltaTime; }
float Time::timeScale() { return Engine::Current().time.timeScale; }
void Time::setTimeScale(float s) { Engine::Current().time.timeScale = s; }
int64_t Time::frameCount() { return Engine::Current().time.frameCount; }
double Time::time() { return Engine::Current().time.time; }
double Time::unscaledTime() { return Engine::Current().time.unscaledTime; }

bool PlayerPrefs::HasKey(const std::string& key) { return Engine::Current().prefs.Has(key); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& fallback) {
  return Engine::Current().prefs.Get(key, fallback);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Engine::Current().prefs.Set(key, value); }
void PlayerPrefs::DeleteKey(const std::string& key) { Engine::Current().prefs.Delete(key); }

namespace {

// Template parameters of the wrong type take their defaults: a designer's slip must not
// stop the game.
Vec2 ReadVec2(const nlohmann::json& j, const char* key, Vec2 fallback) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() < 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
    return fallback;
  return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

Color ReadColor(const nlohmann::json& j, const char* key, Color fallback) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() < 3) return fallback;
  for (const auto& v : *it)
    if (!v.is_number()) return fallback;
  Color c;
  c.r = (*it)[0].get<float>();
  c.g = (*it)[1].get<float>();
  c.b = (*it)[2].get<float>();
  c.a = it->size() > 3 ? (*it)[3].get<float>() : 1.0f;
  return c;
}

std::string ReadString(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int ReadInt(const nlohmann::json& j, const char* key, int fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

bool ReadBool(const nlohmann::json& j, const char* key, bool fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

void RegisterBuiltins(ComponentRegistry& reg) {
  reg.RegisterPrepared("SpriteRenderer", [](const nlohmann::json& j) -> ComponentRegistry::Prepared {
    SpriteRenderer proto;
    proto.sprite = ReadString(j, "sprite");
    proto.sortingOrder = ReadInt(j, "order", 0);
    proto.size = ReadVec2(j, "size", {1, 1});
    proto.color = ReadColor(j, "color", Color{});
    return [sprite = proto.sprite, order = proto.sortingOrder, size = proto.size, color = proto.color](GameObject&) {
      auto c = std::make_unique<SpriteRenderer>();
      c->sprite = sprite;
      c->sortingOrder = order;
      c->size = size;
      c->color = color;
      return std::unique_ptr<Component>(std::move(c));
    };
  });
  reg.RegisterPrepared("Animator", [](const nlohmann::json& j) -> ComponentRegistry::Prepared {
    return [dead = ReadString(j, "deadSprite"), frames = ReadInt(j, "hurtFlashFrames", 18)](GameObject&) {
      auto c = std::make_unique<Animator>();
      c->deadSprite = dead;
      c->hurtFlashFrames = frames;
      return std::unique_ptr<Component>(std::move(c));
    };
  });
  reg.RegisterPrepared("BoxCollider2D", [](const nlohmann::json& j) -> ComponentRegistry::Prepared {
    return [size = ReadVec2(j, "size", {1, 1}), offset = ReadVec2(j, "offset", {0, 0}),
            trigger = ReadBool(j, "isTrigger", false)](GameObject&) {
      auto c = std::make_unique<BoxCollider2D>();
      c->size = size;
      c->offset = offset;
      c->isTrigger = trigger;
      return std::unique_ptr<Component>(std::move(c));
    };
  });
  reg.Register<Rigidbody2D>("Rigidbody2D");
  reg.Register<Tilemap>("Tilemap");
  reg.Register<TilemapCollider2D>("TilemapCollider2D");
  reg.Register<AudioSource>("AudioSource");
}
}  // namespace

}  // namespace fc
