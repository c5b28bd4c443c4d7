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

std::string RecordPath(const std::string& folder, const std::string& fileName) {
  std::string path;
  path.reserve(folder.size() + 1 + fileName.size());
  path.append(folder).append(1, '/').append(fileName);
  return path;
}

LookupMemo::LookupMemo() {
  if (active_) return;
  active_ = this;
  owns_ = true;
}

LookupMemo::~LookupMemo() {
  if (owns_) active_ = nullptr;
}

const std::shared_ptr<const void>* LookupMemo::Find(const void* kind, const std::string& folder,
                                                     const std::string& fileName) const {
  // Records come in runs of one kind and name (70 floors, then the walls): the last hit first.
  auto same = [&](const Entry& e) { return e.kind == kind && e.fileName == fileName && e.folder == folder; };
  if (last_ < size_ && same(entries_[last_])) return &entries_[last_].def;
  for (size_t i = 0; i < size_; ++i)
    if (same(entries_[i])) {
      last_ = i;
      return &entries_[i].def;
    }
  return nullptr;
}

void LookupMemo::Keep(const void* kind, const std::string& folder, const std::string& fileName,
                      std::shared_ptr<const void> def) {
  // A save can name any number of files; past these the rest are looked up each time.
  if (size_ < entries_.size()) entries_[size_++] = {kind, folder, fileName, std::move(def)};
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
