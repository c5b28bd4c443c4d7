#include "platform/engine.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <limits>
#include <tuple>

#include "platform/audio/audio.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/engine_access.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/tilemap/tilemap.h"
#include "platform/ui/ui.h"

namespace fc {

namespace {
// The one pointer the static facades go through, and the engines alive in the order they
// were made, for when the current one goes.
Engine* g_current = nullptr;
std::vector<Engine*>& Alive() {
  static std::vector<Engine*> engines;
  return engines;
}

void RegisterBuiltins(ComponentRegistry& reg);
}  // namespace

Resources& CurrentResources() { return Engine::Current().resources; }

void NoteSpatialChange() {
  if (g_current) g_current->physics->NoteSpatialChange();
}

Engine::Engine(EngineConfig cfg)
    : physics(std::make_unique<PhysicsWorld>()),
      headless_(std::make_unique<HeadlessBackend>(*this)),
      backend_(headless_.get()) {
  Alive().push_back(this);
  g_current = this;
  resources.SetRoot(cfg.assetRoot.empty() ? Resources::FindAssetRoot({}) : cfg.assetRoot);
  LayerMask::LoadLayerNames(resources);
  storage.SetDataDir(cfg.dataDir.empty() ? Storage::DefaultDataDir() : cfg.dataDir);
  prefs.Bind(&storage);
  if (cfg.seed) random.Seed(*cfg.seed);
  input.layout.width = cfg.screenWidth;
  input.layout.height = cfg.screenHeight;
  RegisterBuiltins(registry);
}

Backend* Engine::SetBackend(Backend* b) {
  Backend* old = backend_;
  backend_ = b ? b : headless_.get();
  return old;
}

Engine::~Engine() {
  // Objects and components leave this engine's lists as the scenes go, so it must be the
  // current one while they do, even when another engine was made after it.
  Engine* const was = g_current;
  g_current = this;
  scenes.Shutdown();
  while (!locals_.empty()) locals_.pop_back();  // the newest first: it may lean on older ones
  std::erase(Alive(), this);
  g_current = was != this ? was : Alive().empty() ? nullptr : Alive().back();
}

Engine::Scope::Scope(Engine& e) : saved_(g_current) { g_current = &e; }
Engine::Scope::~Scope() { g_current = saved_; }

Engine& Engine::Current() {
  assert(g_current && "no engine is running");
  return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

uint64_t Engine::RegisterObject(GameObject* obj) {
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  ObjectSlot& slot = slots_[index];
  if (++slot.generation == 0) slot.generation = 1;  // 0 would make id 0 ("none") possible
  slot.obj = obj;
  return (static_cast<uint64_t>(slot.generation) << 32) | index;
}

void Engine::UnregisterObject(uint64_t id) {
  const uint32_t index = static_cast<uint32_t>(id);
  if (index >= slots_.size() || slots_[index].generation != static_cast<uint32_t>(id >> 32)) return;
  slots_[index].obj = nullptr;
  freeSlots_.push_back(index);
}

// ---- what each component type does per frame, learnt from the base hooks ----

Engine::TypeFacts& Engine::FactsOf(const Component& c) {
  // By address: one program, one type_info per type (a duplicate entry would only learn twice).
  const std::type_info& t = typeid(c);
  for (TypeFacts& f : typeFacts_)
    if (f.type == &t) return f;
  typeFacts_.push_back({&t});
  return typeFacts_.back();
}

void Engine::Learn(Component& c) {
  if (!c.noStart() && !c.noUpdate()) return;
  TypeFacts& f = FactsOf(c);
  f.noStart |= c.noStart();
  f.noUpdate |= c.noUpdate();
}

// A component whose type has no Start and no Update of its own needs neither walk.
bool Engine::NeedsStart(Component& c) {
  if (c.started()) return false;
  if (c.noStart() && c.noUpdate()) return false;
  const TypeFacts& f = FactsOf(c);
  if (f.noStart) c.SetNoStart();
  if (f.noUpdate) c.SetNoUpdate();
  return !(c.noStart() && c.noUpdate());
}

bool Engine::NeedsUpdate(Component& c) {
  if (c.noUpdate()) return false;
  // Started and still wanted: its own Update has run, so it has one.
  if (c.started()) return true;
  if (FactsOf(c).noUpdate) {
    c.SetNoUpdate();
    return false;
  }
  return true;
}

void Engine::NoteComponent(GameObject& owner, Component& c) {
  Scene* s = owner.scene();
  if (!s) return;
  if (NeedsStart(c)) {
    s->NoteStarter(&owner);
    startsDirty_ = true;
  }
  if (NeedsUpdate(c)) s->NoteUpdater(&owner);
}

void Engine::NoteAdopted(GameObject& obj) {
  for (auto& c : obj.components()) NoteComponent(obj, *c);
  if (std::any_of(obj.components().begin(), obj.components().end(), [](auto& c) { return c->scheduled; }))
    scheduledUnsorted_ = true;
}

void Engine::Schedule(Component* c) {
  if (c->scheduled) return;
  c->scheduled = true;
  scheduled_.push_back(c);
  scheduledUnsorted_ = true;
  ++scheduledChanges_;
}

void Engine::Unschedule(Component* c) {
  if (!c->scheduled) return;
  c->scheduled = false;
  std::erase(scheduled_, c);
  ++scheduledChanges_;
}

namespace {

// Walks a scene's list in seq order while the list may change under the walk: after a
// change the walk finds its place again by the last seq it visited. Objects made during the
// frame (seq at or past `limit`) join next frame. `visit` returns false to stop.
template <class F>
void WalkInOrder(Scene& s, const std::vector<GameObject*>& list, uint64_t limit, F visit) {
  uint64_t seen = s.listChanges(), lastSeq = 0;
  size_t i = 0;
  for (;;) {
    if (s.listChanges() != seen) {
      seen = s.listChanges();
      i = static_cast<size_t>(std::upper_bound(list.begin(), list.end(), lastSeq,
                                               [](uint64_t q, GameObject* o) { return q < o->seq(); }) -
                              list.begin());
    }
    if (i >= list.size()) return;
    GameObject* o = list[i];
    if (o->seq() >= limit) return;
    lastSeq = o->seq();
    if (!visit(o)) return;
    if (s.listChanges() == seen) ++i;
  }
}

}  // namespace

void Engine::RunStarts() {
  // Nothing can have become ready since the last walk unless an object was made, woke, or
  // moved, or a component that waits for its `enabled` is still waiting.
  if (!startsDirty_ && !startsWaiting_) return;
  startsDirty_ = startsWaiting_ = false;
  const uint64_t limit = nextSeq_;
  const uint64_t loads = scenes.loadCount();
  for (Scene* s : {scenes.active(), &scenes.persistent()}) {
    if (!s) continue;
    bool stopped = false;
    WalkInOrder(*s, s->starters(), limit, [&](GameObject* o) {
      if (o->destroyPending()) return true;
      bool waiting = false;
      if (o->activeInHierarchy()) {
        for (size_t i = 0; i < o->components().size(); ++i) {
          Component* c = o->components()[i].get();
          if (!NeedsStart(*c)) continue;
          if (!c->enabled) {
            waiting = true;
            startsWaiting_ = true;
            continue;
          }
          c->MarkStarted();
          c->Start();
          Learn(*c);
          if (scenes.loadCount() != loads) {
            stopped = true;
            return false;
          }
        }
      } else {
        for (auto& c : o->components()) waiting |= NeedsStart(*c);
      }
      if (!waiting) s->DropStarter(o);
      return true;
    });
    if (stopped) return;
  }
}

void Engine::RunUpdates(uint64_t limit) {
  const uint64_t loads = scenes.loadCount();
  for (Scene* s : {scenes.active(), &scenes.persistent()}) {
    if (!s) continue;
    bool stopped = false;
    WalkInOrder(*s, s->updaters(), limit, [&](GameObject* o) {
      if (o->destroyPending()) return true;
      if (o->activeInHierarchy()) {
        for (size_t i = 0; i < o->components().size(); ++i) {
          Component* c = o->components()[i].get();
          if (!NeedsUpdate(*c) || !c->started() || !c->enabled) continue;
          c->Update();
          if (scenes.loadCount() != loads) {
            stopped = true;
            return false;
          }
          // Only the base Update teaches anything new: its Start was learnt when it ran.
          if (c->noUpdate()) Learn(*c);
        }
      }
      bool wants = false;
      for (auto& c : o->components())
        if (NeedsUpdate(*c)) {
          wants = true;
          break;
        }
      if (!wants) s->DropUpdater(o);
      return true;
    });
    if (stopped) return;
  }
}

void Engine::RunTasks() {
  if (scheduled_.empty()) return;
  // Scene order: the active scene, then the persistent one; creation order; component order.
  auto key = [this](const Component* c) {
    const GameObject* o = c->gameObject();
    return std::tuple(o->scene() == &scenes.persistent() ? 1 : 0, o->seq(), c->index());
  };
  if (scheduledUnsorted_) {
    std::sort(scheduled_.begin(), scheduled_.end(), [&](auto* a, auto* b) { return key(a) < key(b); });
    scheduledUnsorted_ = false;
  }
  const uint64_t limit = nextSeq_;
  const uint64_t loads = scenes.loadCount();
  uint64_t seen = scheduledChanges_;
  size_t i = 0;
  std::tuple<int, uint64_t, uint32_t> last{-1, 0, 0};
  for (;;) {
    if (scheduledChanges_ != seen) {
      if (scheduledUnsorted_) {
        std::sort(scheduled_.begin(), scheduled_.end(), [&](auto* a, auto* b) { return key(a) < key(b); });
        scheduledUnsorted_ = false;
      }
      seen = scheduledChanges_;
      i = static_cast<size_t>(
          std::upper_bound(scheduled_.begin(), scheduled_.end(), last, [&](const auto& q, auto* c) { return q < key(c); }) -
          scheduled_.begin());
    }
    if (i >= scheduled_.size()) break;
    Component* c = scheduled_[i];
    last = key(c);
    GameObject* o = c->gameObject();
    if (o->seq() < limit && !o->destroyPending()) {
      c->RunDueTasks(time.frameCount, time.time, time.unscaledTime);
      if (scenes.loadCount() != loads) return;
      c->RunDueInvokes(time.time);
      if (scenes.loadCount() != loads) return;
      if (!c->HasPending()) Unschedule(c);
    }
    if (scheduledChanges_ == seen) ++i;
  }
}

double Engine::SecondsUntilDue() const {
  if (frameRequested_ || startsDirty_ || flashes.Running() || input.HasQueued() || scenes.HasPendingLoad())
    return 0;
  double best = std::numeric_limits<double>::infinity();
  for (const Component* c : scheduled_) {
    if (c->gameObject()->destroyPending()) continue;
    best = std::min(best, c->SecondsUntilDue(time.time, time.unscaledTime, time.timeScale));
    if (best <= 0) return 0;
  }
  return best;
}

void Engine::Step(float unscaledDt) {
  const Scope scope(*this);
  frameRequested_ = false;
  time.Advance(unscaledDt);
  input.BeginFrame();
  ui::ProcessPointer();
  // Objects made by the Starts join the Updates next frame.
  const uint64_t limit = nextSeq_;
  RunStarts();
  RunUpdates(limit);
  RunTasks();
  Physics2D::ProcessTriggerContacts();
  for (auto& hook : afterTasks_) hook(*this);
  backend_->Draw(*this);
  if (Scene* s = scenes.active()) s->FlushDestroyed();
  scenes.persistent().FlushDestroyed();
  const bool loaded = scenes.HasPendingLoad();
  scenes.ApplyPendingLoad();
  if (loaded) frameRequested_ = true;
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

void RegisterBuiltins(ComponentRegistry& reg) {
  RegisterSpriteComponents(reg);
  RegisterPhysicsComponents(reg);
  RegisterTilemapComponents(reg);
  RegisterAudioComponents(reg);
}
}  // namespace

}  // namespace fc
