#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/resources/resources.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/time.h"
#include "platform/storage/storage.h"

namespace fc {

class IAudioDevice;
class GameObject;
class PhysicsWorld;

struct EngineConfig {
  std::filesystem::path assetRoot;  // empty: found with Resources::FindAssetRoot
  std::filesystem::path dataDir;    // empty: Storage::DefaultDataDir()
  std::optional<uint64_t> seed;     // empty: from the OS
  int screenWidth = 1080, screenHeight = 2160;
};

// The running engine: one per process (tests make one per test). Game code reaches its
// services through the static facades (Time, Input, Resources, ...), which ask Current().
class Engine {
 public:
  explicit Engine(EngineConfig cfg);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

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
  std::unique_ptr<IAudioDevice> audio;
  std::function<void(Engine&)> render;  // set by a drawing backend

  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Object id registry behind ObjectRef.
  uint64_t RegisterObject(GameObject* obj);
  void UnregisterObject(uint64_t id);
  GameObject* Resolve(uint64_t id) const;

  // Hooks that later modules fill (physics trigger contacts run here each frame).
  std::vector<std::function<void(Engine&)>> afterTasks;

 private:
  void RunStartsAndUpdates();
  void RunTasks();
  uint64_t nextId_ = 1;
  std::unordered_map<uint64_t, GameObject*> objects_;
  bool quitRequested_ = false;
  Engine* previous_ = nullptr;
};

}  // namespace fc
