#include "platform/scene/object_template.h"

#include "platform/resources/resources.h"

namespace fc {

namespace {
constexpr int kMaxDepth = 16;
}

std::shared_ptr<GameObjectTemplate> GameObjectTemplate::FromJson(const nlohmann::json& j, int depth) {
  if (!j.is_object() || depth > kMaxDepth) return nullptr;
  auto t = std::make_shared<GameObjectTemplate>();
  try {
    t->name = j.value("name", std::string());
    t->tag = j.value("tag", std::string("Untagged"));
    t->layer = j.value("layer", std::string("Default"));
    t->active = j.value("active", true);
    if (auto p = j.find("position"); p != j.end() && p->is_array() && p->size() >= 2) {
      t->x = (*p)[0].get<float>();
      t->y = (*p)[1].get<float>();
    }
    if (auto s = j.find("size"); s != j.end() && s->is_array() && s->size() >= 2) {
      t->w = (*s)[0].get<float>();
      t->h = (*s)[1].get<float>();
    }
    if (auto c = j.find("components"); c != j.end() && c->is_array())
      for (const auto& cj : *c)
        if (cj.is_object()) {
          t->components.push_back(cj);
          t->componentTypes.push_back(cj.value("type", std::string()));
        }
    if (auto ch = j.find("children"); ch != j.end() && ch->is_array())
      for (const auto& cj : *ch) {
        auto child = FromJson(cj, depth + 1);
        if (!child) return nullptr;
        t->children.push_back(std::move(*child));
      }
  } catch (const nlohmann::json::exception&) {
    return nullptr;
  }
  return t;
}

std::shared_ptr<GameObjectTemplate> GameObjectTemplate::LoadAsset(Resources& res, const std::string& path) {
  auto j = res.ReadJson(path);
  if (!j || !j->is_object()) return nullptr;
  auto kind = j->find("kind");
  if (kind == j->end() || !kind->is_string() || kind->get<std::string>() != "GameObject") return nullptr;
  auto t = FromJson(*j);
  if (!t) res.ReportOnce(path, "farcorner: object template " + path + ".json is malformed");
  return t;
}

}  // namespace fc
