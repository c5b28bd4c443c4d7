#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/resources/resources.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/time.h"
#include "platform/storage/storage.h"
#include "platform/ui/button_flashes.h"

namespace fc {

class HeadlessBackend;
class Component;
class GameObject;
class PhysicsWorld;

struct EngineConfig {
  std::filesystem::path assetRoot;  // empty: found with Resources::FindAssetRoot
  std::filesystem::path dataDir;    // empty: Storage::DefaultDataDir()
  std::optional<uint64_t> seed;     // empty: from the OS
  int screenWidth = 1080, screenHeight = 2160;
};

// An engine holds everything its game has: two engines in one process share nothing. Game
// code reaches its services through the static facades (Time, Input, Resources, ...), which
// ask Current(): the engine being stepped, else the one made last and still alive, unless a
// Scope says otherwise.
class Engine {
 public:
  explicit Engine(EngineConfig cfg);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();
  // Makes `e` the current engine for the scope's life, then puts back the one before.
  class Scope {
   public:
    explicit Scope(Engine& e);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Engine* saved_;
  };

  // What a layer above keeps for each engine (a memo, a hook's slot): made on first use,
  // gone with the engine, after its scenes.
  template <class T>
  T& Local() {
    for (const LocalSlot& l : locals_)
      if (l.tag == &kLocalTag<T>) return *static_cast<T*>(l.value.get());
    locals_.push_back({&kLocalTag<T>, std::make_shared<T>()});
    return *static_cast<T*>(locals_.back().value.get());
  }

  // One frame: input -> Starts -> Updates -> due tasks and delayed calls -> trigger contacts
  // -> render -> end-of-frame destroys and scene load.
  void Step(float unscaledDt);

  Time::State time;
  Input input;
  // Colliders of this engine; declared before the scenes so it outlives their objects.
  std::unique_ptr<PhysicsWorld> physics;
  SceneManager scenes;
  Resources resources;
  Storage storage;
  PlayerPrefs prefs;
  Random random;
  ComponentRegistry registry;

  // The backend that draws the frames and plays the sounds (platform/backend/backend.h).
  // An engine starts with its own headless one.
  Backend& backend() const { return *backend_; }
  // Installs `b` (null: the engine's own headless backend) and gives back the one it
  // replaces. A backend stays alive as long as it is installed.
  Backend* SetBackend(Backend* b);

  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Object id registry behind ObjectRef: an id is a slot index with the slot's generation,
  // so a lookup is one bounds check and one compare, and an id is never given out twice.
  uint64_t RegisterObject(GameObject* obj);
  void UnregisterObject(uint64_t id);
  GameObject* Resolve(uint64_t id) const {
    const uint32_t index = static_cast<uint32_t>(id), generation = static_cast<uint32_t>(id >> 32);
    if (index >= slots_.size() || slots_[index].generation != generation) return nullptr;
    return slots_[index].obj;
  }

  // Runs `hook` every frame, after the tasks and trigger contacts and before drawing, for as
  // long as the engine lives.
  void AddAfterTasksHook(std::function<void(Engine&)> hook) { afterTasks_.push_back(std::move(hook)); }

  // ---- what is due: the window loop sleeps on it ----
  // Real seconds until the engine next needs a frame: 0 when one is needed at once (input
  // waiting, a task waiting for a frame, a press flash or another animation running, a
  // message just delivered, a Start or a scene load pending); the time to the earliest
  // timed wait or delayed call; infinity when nothing at all is scheduled.
  double SecondsUntilDue() const;
  // A per-frame animation or count is running: the next frame is wanted. Each Step clears it.
  void RequestFrame() { frameRequested_ = true; }
  // Real seconds that pass without a frame (the window slept).
  void SkipTime(double unscaledSeconds) {
    time.Skip(unscaledSeconds);
    if (onTimeSkipped && unscaledSeconds > 0) onTimeSkipped(unscaledSeconds);
  }

  // ---- what reached the game: for a recorder, which must never change what happens ----
  // A button or toggle was clicked, by a pointer, a key or code: called before its handler
  // (done false) and after it (done true), for the outermost click only.
  std::function<void(GameObject& widget, bool done)> onWidgetClicked;
  std::function<void(double unscaledSeconds)> onTimeSkipped;
  int clickDepth = 0;  // clicks running now, a handler's own clicks counted

  // ---- engine side: the lists that stand in for walks over every object ----
  uint64_t NextSeq() { return nextSeq_++; }
  void NoteComponent(GameObject& owner, Component& c);  // a component was added
  void NoteAdopted(GameObject& obj);                    // an object changed scene
  void NoteActivation() { startsDirty_ = true; }        // something may have become active
  void Schedule(Component* c);                          // it holds tasks or delayed calls
  void Unschedule(Component* c);
  ButtonFlashes flashes;                                // the buttons' press flashes running
  int NextAudioSourceId() { return nextAudioSource_++; }

 private:
  struct ObjectSlot {
    GameObject* obj = nullptr;
    uint32_t generation = 0;
  };
  template <class T>
  static inline char kLocalTag = 0;  // its address names T's slot
  struct LocalSlot {
    const char* tag;
    std::shared_ptr<void> value;
  };
  struct TypeFacts {
    const std::type_info* type;
    bool noStart = false, noUpdate = false;
  };
  void RunStarts();
  void RunUpdates(uint64_t seqLimit);
  void RunTasks();
  TypeFacts& FactsOf(const Component& c);
  void Learn(Component& c);
  bool NeedsStart(Component& c);
  bool NeedsUpdate(Component& c);

  std::unique_ptr<HeadlessBackend> headless_;
  Backend* backend_;
  std::vector<std::function<void(Engine&)>> afterTasks_;
  std::vector<ObjectSlot> slots_;
  std::vector<uint32_t> freeSlots_;
  uint64_t nextSeq_ = 1;
  std::vector<TypeFacts> typeFacts_;
  std::vector<Component*> scheduled_;  // in walk order once sorted
  bool scheduledUnsorted_ = false;
  uint64_t scheduledChanges_ = 0;
  bool startsDirty_ = true;
  bool startsWaiting_ = false;  // a Start waits for its component's `enabled`: walk each frame
  bool frameRequested_ = true;
  bool quitRequested_ = false;
  int nextAudioSource_ = 1;
  std::vector<LocalSlot> locals_;
};

}  // namespace fc
