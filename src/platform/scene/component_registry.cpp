/*
 * Turns a type name and JSON parameters from an object template into a component. Prepare returns
 * a maker that can be run for many objects, while Make builds one component at once. Both look
 * among the preparers first, so a name registered both ways uses its preparer, and an unknown name
 * is reported on stderr and gives null. The TemplateParam readers fetch single values for the
 * makers.
 */
#include "platform/scene/component_registry.h"

#include "platform/core/text_out.h"

namespace fc {

ComponentRegistry::Prepared ComponentRegistry::Prepare(const std::string& type, const nlohmann::json& params) const {
  if (auto p = preparers_.find(type); p != preparers_.end()) return p->second(params);
  auto it = factories_.find(type);
  if (it == factories_.end()) {
    WriteText(stderr, "farcorner: unknown component type \"" + type + "\" in an object template\n");
    return nullptr;
  }
  Factory f = it->second;
  // The maker holds its own copies of the factory and the parameters, so it outlives the JSON it
  // was prepared from.
  return [f, params](GameObject& o) { return f(o, params); };
}

std::unique_ptr<Component> ComponentRegistry::Make(const std::string& type, GameObject& obj,
                                                   const nlohmann::json& params) const {
  if (auto p = preparers_.find(type); p != preparers_.end()) return p->second(params)(obj);
  auto it = factories_.find(type);
  if (it == factories_.end()) {
    WriteText(stderr, "farcorner: unknown component type \"" + type + "\" in an object template\n");
    return nullptr;
  }
  return it->second(obj, params);
}

namespace TemplateParam {

Vec2 ReadVec2(const nlohmann::json& j, const char* key, Vec2 fallback) {
  auto it = j.find(key);
  // [3, 4, 5] gives (3, 4), as extra entries are ignored; [3] and [3, "x"] give the fallback
  // whole, never half of it.
  if (it == j.end() || !it->is_array() || it->size() < 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
    return fallback;
  return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

Color ReadColor(const nlohmann::json& j, const char* key, Color fallback) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() < 3) return fallback;
  // One entry that is no number rejects the whole colour, even past the fourth.
  for (const auto& v : *it)
    if (!v.is_number()) return fallback;
  Color c;
  c.r = (*it)[0].get<float>();
  c.g = (*it)[1].get<float>();
  c.b = (*it)[2].get<float>();
  c.a = it->size() > 3 ? (*it)[3].get<float>() : 1.0f;
  return c;
}

std::string ReadString(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int ReadInt(const nlohmann::json& j, const char* key, int fallback) {
  auto it = j.find(key);
  // 3 is taken, but 3.0 is stored as a float and gives the fallback.
  return it != j.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

bool ReadBool(const nlohmann::json& j, const char* key, bool fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

}  // namespace TemplateParam

}  // namespace fc
