#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/scene/scene.h"

namespace fc {

// Scenes registered by name with a builder; a load takes effect at the end of the frame.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;
  SceneManager();
  ~SceneManager();

  void Register(const std::string& name, Builder builder);
  bool Has(const std::string& name) const { return builders_.count(name) > 0; }
  static void LoadScene(const std::string& name);  // on the current engine
  void RequestLoad(const std::string& name) { pending_ = name; }
  bool HasPendingLoad() const { return !pending_.empty(); }
  const std::string& PendingLoad() const { return pending_; }
  // Replaces the active scene now (start-up and the end-of-frame step).
  bool LoadNow(const std::string& name);
  void ApplyPendingLoad();

  Scene* active() const { return active_.get(); }
  // Grows with every scene replaced, so a walk can tell that its scene went.
  uint64_t loadCount() const { return loads_; }
  Scene& persistent() { return *persistent_; }
  static std::string ActiveSceneName();
  static void DontDestroyOnLoad(GameObject* obj);

  GameObject* Find(const std::string& name) const;
  template <class F>
  void ForEachObject(F&& f) const {
    for (Scene* s : {active_.get(), persistent_.get()}) {
      if (!s) continue;
      for (auto& o : s->objects()) f(*o);
    }
  }
  void Shutdown();

 private:
  std::map<std::string, Builder> builders_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::string pending_;
  uint64_t loads_ = 0;
};

}  // namespace fc
