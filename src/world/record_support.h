#pragma once
// Shared steps of the placed-object records: safe lookups of definitions, random choice by
// tag and putting an object template into the scene. Only the record classes use it.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/engine.h"
#include "platform/resources/resources.h"
#include "platform/scene/object_ref.h"

namespace fc {

class GameObject;
class Transform;
struct GameObjectTemplate;

namespace record_detail {

// Whether `folder` + "/" + `fileName` may be looked up: two plain names, neither of them "."
// or "..", no separators, so a record read from a save can never reach outside the asset
// root or into a sub-folder.
bool IsSafeRecordPath(const std::string& folder, const std::string& fileName);
bool IsSafeFolder(const std::string& folder);
// `folder` + "/" + `fileName`.
std::string RecordPath(const std::string& folder, const std::string& fileName);

// What the lookups by file name gave while a map is built: a map names the same few
// definitions dozens of times (70 floors), and the resource store can change nothing in
// between. Only one is active at a time; a second made inside the first stays idle.
class LookupMemo {
 public:
  LookupMemo();
  ~LookupMemo();
  LookupMemo(const LookupMemo&) = delete;
  LookupMemo& operator=(const LookupMemo&) = delete;

  static LookupMemo* Active() { return active_; }
  // The entry of (kind, folder, fileName), or nullptr.
  const std::shared_ptr<const void>* Find(const void* kind, const std::string& folder, const std::string& fileName) const;
  void Keep(const void* kind, const std::string& folder, const std::string& fileName, std::shared_ptr<const void> def);

 private:
  struct Entry {
    const void* kind = nullptr;
    std::string folder, fileName;
    std::shared_ptr<const void> def;
  };
  static inline thread_local LookupMemo* active_ = nullptr;
  bool owns_ = false;
  // In place: a map names a dozen definitions, and a heap block of this size would first
  // have the allocator sort out what the last scene freed.
  std::array<Entry, 24> entries_;
  size_t size_ = 0;
  mutable size_t last_ = 0;
};

template <class Def>
inline const char kDefinitionKind = 0;

template <class Def>
std::shared_ptr<const Def> FindByFileName(const std::string& folder, const std::string& fileName) {
  if (!Engine::HasCurrent()) return nullptr;
  LookupMemo* memo = LookupMemo::Active();
  if (memo)
    if (const auto* kept = memo->Find(&kDefinitionKind<Def>, folder, fileName))
      return std::static_pointer_cast<const Def>(*kept);
  std::shared_ptr<const Def> def =
      IsSafeRecordPath(folder, fileName) ? Resources::Load<Def>(RecordPath(folder, fileName)) : nullptr;
  if (memo) memo->Keep(&kDefinitionKind<Def>, folder, fileName, def);
  return def;
}

// The first definition of the folder, in store order, whose id is `id`.
template <class Def, class IdOf>
std::shared_ptr<const Def> FindById(const std::string& folder, int id, IdOf idOf) {
  if (!Engine::HasCurrent() || !IsSafeFolder(folder)) return nullptr;
  for (const auto& d : Resources::LoadAll<Def>(folder))
    if (idOf(*d) == id) return d;
  return nullptr;
}

// The name of a definition drawn uniformly among those of the folder tagged `tag` (exact
// match), in store order; empty, and nothing drawn, when none carries the tag.
template <class Def>
std::string RandomNameByTag(const std::string& folder, const std::string& tag) {
  if (!Engine::HasCurrent() || !IsSafeFolder(folder)) return {};
  std::vector<std::string> names;
  for (const auto& d : Resources::LoadAll<Def>(folder))
    if (d->tag == tag) names.push_back(d->name);
  if (names.empty()) return {};
  return names[static_cast<size_t>(Engine::Current().random.Range(0, static_cast<int>(names.size())))];
}

// Copies `tpl` into the scene of `parent` (else the active scene) at `position`, names the
// copy `objectName` and returns it; nullptr when there is no template or no scene.
GameObject* Spawn(const GameObjectTemplate* tpl, Vec3 position, Transform* parent, const std::string& objectName);

// The scene object behind a transform, as a weak link (none for nullptr).
ObjectRef RefOf(Transform* t);

// Removes the object `go` links to (deferred to the end of the frame), if it still exists.
void DestroyObject(const ObjectRef& go);

}  // namespace record_detail
}  // namespace fc
