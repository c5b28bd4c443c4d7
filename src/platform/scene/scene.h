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

 private:
  GameObject* InstantiateRec(const GameObjectTemplate& tpl, Transform* parent,
                             std::vector<GameObject*>& made);
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> objects_;
};

}  // namespace fc
