/*
 * Turns JSON into object templates, working down through nested children and giving back null as
 * soon as one of them turns out malformed. Loading an asset first reads the file and checks its
 * kind, then hands the same JSON to the recursive parser, whose small typed readers leave the
 * caller's default in place when a field is absent.
 */
#include "platform/scene/object_template.h"

#include "platform/resources/resources.h"

namespace fc {

namespace {
// The root is depth 0, so depths 0 to 16 are accepted and a child at depth 17 fails the whole
// template. This bounds the recursion.
constexpr int kMaxDepth = 16;

// Fields are checked before they are read: a build without exceptions could not catch a
// wrong type. A missing field takes its default; one of the wrong type makes the template
// malformed.
bool ReadText(const nlohmann::json& j, const char* key, std::string& out) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

bool ReadFlag(const nlohmann::json& j, const char* key, bool& out) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}

bool ReadPair(const nlohmann::json& j, const char* key, float& a, float& b) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() < 2) return true;
  // Both entries are checked before either is stored, so a and b change together or not at all.
  if (!(*it)[0].is_number() || !(*it)[1].is_number()) return false;
  a = (*it)[0].get<float>();
  b = (*it)[1].get<float>();
  return true;
}
}  // namespace

std::shared_ptr<GameObjectTemplate> GameObjectTemplate::FromJson(const nlohmann::json& j, int depth) {
  if (!j.is_object() || depth > kMaxDepth) return nullptr;
  auto t = std::make_shared<GameObjectTemplate>();
  if (!ReadText(j, "name", t->name) || !ReadText(j, "tag", t->tag) || !ReadText(j, "layer", t->layer) ||
      !ReadFlag(j, "active", t->active) || !ReadPair(j, "position", t->x, t->y) || !ReadPair(j, "size", t->w, t->h))
    return nullptr;
  if (auto c = j.find("components"); c != j.end() && c->is_array())
    for (const auto& cj : *c)
      if (cj.is_object()) {
        std::string type;
        if (!ReadText(cj, "type", type)) return nullptr;
        // Pushed together with its type, so index i means the same component in both lists. A
        // missing type is stored as an empty string.
        t->components.push_back(cj);
        t->componentTypes.push_back(std::move(type));
      }
  if (auto ch = j.find("children"); ch != j.end() && ch->is_array())
    for (const auto& cj : *ch) {
      auto child = FromJson(cj, depth + 1);
      if (!child) return nullptr;
      t->children.push_back(std::move(*child));
    }
  return t;
}

std::shared_ptr<GameObjectTemplate> GameObjectTemplate::LoadAsset(Resources& res, const std::string& path) {
  auto j = res.ReadJson(path);
  if (!j || !j->is_object()) return nullptr;
  auto kind = j->find("kind");
  if (kind == j->end() || !kind->is_string() || kind->get<std::string>() != "GameObject") return nullptr;
  auto t = FromJson(*j);
  // A file of another kind is turned down silently above; only one that claims to be a GameObject
  // and fails to parse is reported.
  if (!t) res.ReportOnce(path, "farcorner: object template " + path + ".json is malformed");
  return t;
}

}  // namespace fc
