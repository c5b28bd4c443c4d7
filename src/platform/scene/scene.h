#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/game_object.h"

namespace fc {

struct GameObjectTemplate;

// Owns the objects of one loaded scene.
class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  ~Scene();
  const std::string& name() const { return name_; }

  GameObject* CreateGameObject(const std::string& name, Transform* parent = nullptr);
  // Copies a template at a world position under `parent` (may be null); Awake runs on
  // every component after the whole copy exists.
  GameObject* Instantiate(const GameObjectTemplate& tpl, Vec3 position, Transform* parent = nullptr);
  // The first active object of that name, or nullptr.
  GameObject* Find(const std::string& name) const;
  // Marks the object and its descendants; they go at the end of the frame.
  void Destroy(GameObject* obj);
  // Moves an object (a root) into another scene, keeping it alive.
  std::unique_ptr<GameObject> Release(GameObject* obj);
  void Adopt(std::unique_ptr<GameObject> obj);

  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  size_t ObjectCountSnapshot() const { return objects_.size(); }
  // Frees marked objects. Returns how many went.
  size_t FlushDestroyed();
  void DestroyAll();

  // Engine side: objects that may still need a Start, or an Update, in scene order (seq).
  const std::vector<GameObject*>& starters() const { return starters_; }
  const std::vector<GameObject*>& updaters() const { return updaters_; }
  void NoteStarter(GameObject* o) { Insert(starters_, o, &GameObject::inStarters); }
  void NoteUpdater(GameObject* o) { Insert(updaters_, o, &GameObject::inUpdaters); }
  void DropStarter(GameObject* o) { Drop(starters_, o, &GameObject::inStarters); }
  void DropUpdater(GameObject* o) { Drop(updaters_, o, &GameObject::inUpdaters); }
  // Grows whenever either list changes, so a walk knows to find its place again.
  uint64_t listChanges() const { return listChanges_; }

 private:
  GameObject* InstantiateRec(const GameObjectTemplate& tpl, Transform* parent,
                             std::vector<GameObject*>& made);
  void Insert(std::vector<GameObject*>& list, GameObject* o, bool GameObject::*flag);
  void Drop(std::vector<GameObject*>& list, GameObject* o, bool GameObject::*flag);
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> starters_, updaters_;
  uint64_t listChanges_ = 0;
  size_t marked_ = 0;  // objects marked by Destroy since the last flush
};

}  // namespace fc
