/*
 * Owns a scene's objects and keeps two side lists, sorted by sequence number, of those that may
 * need a Start or an Update. Objects are created singly or copied from a template, in which case
 * the whole tree is built before its components are woken. Destroying an object marks it and its
 * descendants, and a later flush frees what is marked. Ownership can also pass to another scene,
 * which gives the object a new place in the order.
 */
#include "platform/scene/scene.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/scene/object_template.h"

namespace fc {

Scene::~Scene() { DestroyAll(); }

// The flag on the object mirrors its membership, so a second insert returns without a search. The
// list stays sorted by seq: with 3 and 7 listed, an object with seq 5 goes between them. An
// object's seq must therefore not change while it is listed.
void Scene::Insert(std::vector<GameObject*>& list, GameObject* o, bool GameObject::*flag) {
  if (o->*flag) return;
  o->*flag = true;
  auto at = std::upper_bound(list.begin(), list.end(), o->seq(), [](uint64_t s, GameObject* x) { return s < x->seq(); });
  list.insert(at, o);
  ++listChanges_;
}

void Scene::Drop(std::vector<GameObject*>& list, GameObject* o, bool GameObject::*flag) {
  if (!(o->*flag)) return;
  o->*flag = false;
  std::erase(list, o);
  ++listChanges_;
}

GameObject* Scene::CreateGameObject(const std::string& name, Transform* parent) {
  objects_.push_back(std::make_unique<GameObject>(this, name));
  GameObject* o = objects_.back().get();
  o->SetSeq(Engine::Current().NextSeq());
  if (parent) o->transform.SetParent(parent);
  return o;
}

GameObject* Scene::InstantiateRec(const GameObjectTemplate& tpl, Transform* parent, std::vector<GameObject*>& made) {
  GameObject* o = CreateGameObject(tpl.name, parent);
  o->tag = tpl.tag;
  int layer = LayerMask::NameToLayer(tpl.layer);
  o->layer = layer < 0 ? 0 : layer;
  o->SetActive(tpl.active);
  o->transform.localPosition = Vec3(tpl.x, tpl.y, 0);
  o->transform.size = Vec2(tpl.w, tpl.h);
  // Each template node prepares its makers on its first copy, and later copies reuse them without
  // reading the JSON parameters again.
  if (!tpl.prepared) {
    auto& reg = Engine::Current().registry;
    tpl.makers.clear();
    for (size_t i = 0; i < tpl.components.size(); ++i) {
      // A template filled in by code may have fewer types than components; the type is then read
      // from the component's JSON.
      const std::string type =
          i < tpl.componentTypes.size() ? tpl.componentTypes[i] : tpl.components[i].value("type", std::string());
      tpl.makers.push_back(reg.Prepare(type, tpl.components[i]));
    }
    tpl.prepared = true;
  }
  // An empty maker, or one that returns null, is skipped and the rest of the object is still
  // built.
  for (const auto& make : tpl.makers)
    if (make)
      if (auto c = make(*o)) o->AddComponentPtr(std::move(c), false);
  made.push_back(o);
  for (const auto& ch : tpl.children) InstantiateRec(ch, &o->transform, made);
  return o;
}

GameObject* Scene::Instantiate(const GameObjectTemplate& tpl, Vec3 position, Transform* parent) {
  std::vector<GameObject*> made;
  GameObject* root = InstantiateRec(tpl, parent, made);
  // Replaces the root's position from the template. The children keep their template positions,
  // which are local to their parents.
  root->transform.setPosition(position);
  // Components are walked by index and the size is read again on each pass, so an Awake that adds
  // a component does not break the loop.
  for (GameObject* o : made)
    for (size_t i = 0; i < o->components().size(); ++i) o->components()[i]->Awake();
  return root;
}

GameObject* Scene::Find(const std::string& name) const {
  for (auto& o : objects_)
    if (!o->destroyPending() && o->name == name && o->activeInHierarchy()) return o.get();
  return nullptr;
}

void Scene::Destroy(GameObject* obj) {
  // An object already marked ends the recursion here, so it is counted once.
  if (!obj || obj->destroyPending()) return;
  obj->MarkDestroyPending();
  ++marked_;
  for (Transform* c : obj->transform.children()) Destroy(c->gameObject());
}

size_t Scene::FlushDestroyed() {
  size_t count = 0;
  // OnDestroy may mark more objects; loop until none is left marked.
  while (marked_ > 0) {
    marked_ = 0;
    std::vector<GameObject*> marked;
    for (auto& o : objects_)
      if (o->destroyPending()) marked.push_back(o.get());
    // The count can run ahead of the objects, because Release does not lower it when a marked
    // object leaves.
    if (marked.empty()) break;
    for (GameObject* o : marked)
      for (auto& c : o->components()) {
        c->KillAll();
        c->OnDestroy();
      }
    for (GameObject* o : marked) {
      DropStarter(o);
      DropUpdater(o);
    }
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyPending(); });
    count += marked.size();
  }
  return count;
}

void Scene::DestroyAll() {
  starters_.clear();
  updaters_.clear();
  ++listChanges_;
  // All objects are marked before the first hook runs, so a Destroy called from an OnDestroy
  // returns at once.
  for (auto& o : objects_) {
    o->MarkDestroyPending();
    o->inStarters = o->inUpdaters = false;
  }
  for (auto& o : objects_)
    for (auto& c : o->components()) {
      c->KillAll();
      c->OnDestroy();
    }
  // Children first is not needed: every transform link is cut as objects go.
  objects_.clear();
}

std::unique_ptr<GameObject> Scene::Release(GameObject* obj) {
  auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == obj; });
  if (it == objects_.end()) return nullptr;
  std::unique_ptr<GameObject> out = std::move(*it);
  objects_.erase(it);
  // The object is still alive in out. Leaving it listed would keep a pointer here to something
  // this scene no longer owns.
  DropStarter(obj);
  DropUpdater(obj);
  return out;
}

void Scene::Adopt(std::unique_ptr<GameObject> obj) {
  obj->SetScene(this);
  // The mark travels with the object, and this scene's flush does nothing while its count is zero.
  if (obj->destroyPending()) ++marked_;
  // It goes last in this scene's order.
  obj->SetSeq(Engine::Current().NextSeq());
  GameObject* o = obj.get();
  objects_.push_back(std::move(obj));
  Engine::Current().NoteAdopted(*o);
}

}  // namespace fc
