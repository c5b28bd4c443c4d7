#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace fc {

// Typed loads over the asset folder. Each asset type T provides
//   static std::shared_ptr<T> LoadAsset(Resources&, const std::string& path);
// which gives nullptr when the path holds no asset of that kind. Results (misses too) are
// cached, so a path resolves to the same object all run long.
class Resources {
 public:
  explicit Resources(std::filesystem::path root = {});
  void SetRoot(std::filesystem::path root);
  const std::filesystem::path& root() const { return root_; }

  // Next to the executable, then the install prefix, then the source tree.
  static std::filesystem::path FindAssetRoot(const std::filesystem::path& exeDir);

  template <class T>
  static std::shared_ptr<const T> Load(const std::string& path);
  template <class T>
  static std::vector<std::shared_ptr<const T>> LoadAll(const std::string& folder);

  template <class T>
  std::shared_ptr<const T> Get(const std::string& path) {
    // Only safe paths ever enter the cache, so a hit needs no second check.
    auto& byPath = cache_[std::type_index(typeid(T))];
    auto it = byPath.find(path);
    if (it != byPath.end()) return std::static_pointer_cast<const T>(it->second);
    if (!IsSafePath(path)) return nullptr;
    std::shared_ptr<const T> v = T::LoadAsset(*this, path);
    byPath[path] = v;  // a nested load of the same path may have left its own answer
    return v;
  }
  template <class T>
  std::vector<std::shared_ptr<const T>> GetAll(const std::string& folder) {
    std::vector<std::shared_ptr<const T>> out;
    for (const std::string& stem : ListFolder(folder))
      if (auto v = Get<T>(folder + "/" + stem)) out.push_back(v);
    return out;
  }
  void ClearCache() { cache_.clear(); listings_.clear(); }

  // A relative path of plain names: no "..", no leading "/", no "\\", no empty part.
  static bool IsSafePath(const std::string& path);
  std::filesystem::path FilePath(const std::string& path, const std::string& ext) const;
  bool Exists(const std::string& path, const std::string& ext) const;
  // Reads <path>.json; malformed files are reported once on stderr and give nothing, as do
  // files that are not regular (a folder, a FIFO: never waited on), too large, unreadable, or
  // a link to a file outside the asset folder.
  std::optional<nlohmann::json> ReadJson(const std::string& path);
  // Whether the file is a link whose target lies outside the asset folder.
  bool LinksOutside(const std::filesystem::path& file) const;
  // File stems in the folder, sorted by file name, each once.
  const std::vector<std::string>& ListFolder(const std::string& folder);
  void ReportOnce(const std::string& key, const std::string& message);

 private:
  std::filesystem::path root_;
  std::unordered_map<std::type_index, std::unordered_map<std::string, std::shared_ptr<const void>>> cache_;
  std::map<std::string, std::vector<std::string>> listings_;
  std::set<std::string> reported_;
};

// A picture under the asset root (<path>.png); the size comes from its header.
struct Sprite {
  std::string path;
  std::filesystem::path file;
  int width = 0, height = 0;
  static std::shared_ptr<Sprite> LoadAsset(Resources& res, const std::string& path);
};

}  // namespace fc

#include "platform/engine_access.h"

namespace fc {
template <class T>
std::shared_ptr<const T> Resources::Load(const std::string& path) {
  return CurrentResources().Get<T>(path);
}
template <class T>
std::vector<std::shared_ptr<const T>> Resources::LoadAll(const std::string& folder) {
  return CurrentResources().GetAll<T>(folder);
}
}  // namespace fc
