/*
 * Ties a scene object to the engine, which hands out its id at construction and hears of new
 * components, activations and handled messages. ObjectRef keeps just that id and asks the engine
 * for the object at each use. Creating an object needs a current engine; the other calls check for
 * one first.
 */
#include "platform/scene/game_object.h"

#include "platform/engine.h"

namespace fc {

GameObject::GameObject(Scene* scene, std::string n) : name(std::move(n)), scene_(scene) {
  id_ = Engine::Current().RegisterObject(this);
}

GameObject::~GameObject() {
  // The id goes first, so links to this object no longer resolve while its components are
  // destroyed.
  if (Engine::HasCurrent()) Engine::Current().UnregisterObject(id_);
  components_.clear();
  transform.DetachAll();
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->transform.parent() ? o->transform.parent()->gameObject() : nullptr)
    if (!o->active_) return false;
  return true;
}

void GameObject::SetActive(bool on) {
  if (on && !active_ && Engine::HasCurrent()) Engine::Current().NoteActivation();
  active_ = on;
}

Component* GameObject::AddComponentPtr(std::unique_ptr<Component> c, bool awake) {
  Component* raw = c.get();
  raw->AttachTo(this);
  raw->SetIndex(static_cast<uint32_t>(components_.size()));
  components_.push_back(std::move(c));
  if (Engine::HasCurrent()) Engine::Current().NoteComponent(*this, *raw);
  // Awake comes last because it may use the owner and index set above.
  if (awake) raw->Awake();
  return raw;
}

bool GameObject::SendMessage(const std::string& message, const std::any& arg) {
  // Each component is asked, even after one has handled the message.
  bool handled = false;
  // Index walk: a handler may add components.
  for (size_t i = 0; i < components_.size(); ++i) handled |= components_[i]->HandleMessage(message, arg);
  // A handler may have set a flag that an Update acts on: give it a frame.
  if (handled && Engine::HasCurrent()) Engine::Current().RequestFrame();
  return handled;
}

ObjectRef::ObjectRef(const GameObject* obj) : id_(obj ? obj->id() : 0) {}

GameObject* ObjectRef::Get() const {
  if (id_ == 0 || !Engine::HasCurrent()) return nullptr;
  return Engine::Current().Resolve(id_);
}

}  // namespace fc
