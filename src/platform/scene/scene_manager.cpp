/*
 * Keeps one active scene, replaced on each load, beside a persistent one that loads leave alone. A
 * requested load is stored as a name and applied later, while an immediate one destroys the old
 * scene and runs the registered builder on a new one.
 */
#include "platform/scene/scene_manager.h"

#include "platform/core/text_out.h"
#include "platform/engine.h"

namespace fc {

SceneManager::SceneManager() : persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {}
SceneManager::~SceneManager() { Shutdown(); }

void SceneManager::Shutdown() {
  ++loads_;
  active_.reset();
  persistent_.reset();
}

void SceneManager::Register(const std::string& name, Builder builder) { builders_[name] = std::move(builder); }

void SceneManager::LoadScene(const std::string& name) { Engine::Current().scenes.RequestLoad(name); }

bool SceneManager::LoadNow(const std::string& name) {
  auto it = builders_.find(name);
  if (it == builders_.end()) {
    WriteText(stderr, "farcorner: no scene named \"" + name + "\"\n");
    return false;
  }
  // An unknown name has already returned, leaving the old scene in place. The count rises before
  // the old scene goes, so code run by its teardown already sees the change.
  ++loads_;
  active_.reset();  // the old scene and all its objects go first
  active_ = std::make_unique<Scene>(name);
  it->second(*active_);
  return true;
}

void SceneManager::ApplyPendingLoad() {
  if (pending_.empty()) return;
  // The slot is emptied before loading, so a request made while the new scene is being built waits
  // for the next call instead of being wiped.
  std::string name = std::move(pending_);
  pending_.clear();
  LoadNow(name);
}

std::string SceneManager::ActiveSceneName() {
  Scene* s = Engine::Current().scenes.active();
  return s ? s->name() : std::string();
}

void SceneManager::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  auto& sm = Engine::Current().scenes;
  if (obj->scene() == sm.persistent_.get()) return;
  obj->transform.SetParent(nullptr);
  Scene* from = obj->scene();
  if (!from) return;
  // The whole subtree moves: children owned by the old scene would die with it.
  std::vector<GameObject*> subtree{obj};
  // The list grows as it is walked, hence the index. Parents come before their children, and Adopt
  // numbers them in that order.
  for (size_t i = 0; i < subtree.size(); ++i)
    for (Transform* c : subtree[i]->transform.children()) subtree.push_back(c->gameObject());
  for (GameObject* o : subtree)
    if (auto owned = from->Release(o)) sm.persistent_->Adopt(std::move(owned));
}

GameObject* SceneManager::Find(const std::string& name) const {
  if (active_)
    if (GameObject* o = active_->Find(name)) return o;
  return persistent_ ? persistent_->Find(name) : nullptr;
}

}  // namespace fc
