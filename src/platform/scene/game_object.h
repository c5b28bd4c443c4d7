#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"
#include "platform/scene/transform.h"

namespace fc {

class Scene;

// A named scene object. Owned by its Scene; reach it across frames through ObjectRef.
class GameObject {
 public:
  GameObject(Scene* scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  Transform transform{this};

  uint64_t id() const { return id_; }
  Scene* scene() const { return scene_; }
  void SetScene(Scene* s) { scene_ = s; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool on);
  bool destroyPending() const { return destroyPending_; }
  void MarkDestroyPending() { destroyPending_ = true; }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = c->template As<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = c->template As<T>()) out.push_back(t);
    return out;
  }
  // Components of this object and every descendant, depth first.
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AddComponentPtr(std::move(c), true);
    return raw;
  }
  Component* AddComponentPtr(std::unique_ptr<Component> c, bool awake);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Delivered at once to every component that handles `message`; true if one did.
  bool SendMessage(const std::string& message, const std::any& arg = {});

  // Engine side: place in its scene's order (creation order, renewed when it changes scene)
  // and membership of the scene's lists of objects that may still need a Start or an Update.
  uint64_t seq() const { return seq_; }
  void SetSeq(uint64_t s) { seq_ = s; }
  bool inStarters = false, inUpdaters = false;

 private:
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !active_) return;
    for (auto& c : components_)
      if (auto* t = c->template As<T>()) out.push_back(t);
    for (Transform* ch : transform.children()) ch->gameObject()->CollectInChildren<T>(out, includeInactive);
  }

  Scene* scene_;
  uint64_t id_;
  uint64_t seq_ = 0;
  bool active_ = true;
  bool destroyPending_ = false;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace fc
