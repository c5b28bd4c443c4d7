#include "world/record_support.h"

#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/scene/scene.h"
#include "platform/storage/storage.h"

namespace fc::record_detail {

// A plain file name is already a safe resource path of one part.
bool IsSafeFolder(const std::string& folder) { return Storage::IsPlainFileName(folder); }

bool IsSafeRecordPath(const std::string& folder, const std::string& fileName) {
  return IsSafeFolder(folder) && Storage::IsPlainFileName(fileName);
}

GameObject* Spawn(const GameObjectTemplate* tpl, Vec3 position, Transform* parent, const std::string& objectName) {
  if (!tpl || !Engine::HasCurrent()) return nullptr;
  Scene* scene = parent ? parent->gameObject()->scene() : Engine::Current().scenes.active();
  if (!scene) return nullptr;
  GameObject* obj = scene->Instantiate(*tpl, position, parent);
  obj->name = objectName;
  return obj;
}

ObjectRef RefOf(Transform* t) { return ObjectRef(t ? t->gameObject() : nullptr); }

void DestroyObject(const ObjectRef& go) {
  GameObject* obj = go.Get();
  if (obj && obj->scene()) obj->scene()->Destroy(obj);
}

}  // namespace fc::record_detail
