#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace fc {

class GameObject;

// Makes components by the name that object templates give them.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>(GameObject&, const nlohmann::json&)>;
  // A maker with its parameters read already: templates are copied often, read once.
  using Prepared = std::function<std::unique_ptr<Component>(GameObject&)>;
  using Preparer = std::function<Prepared(const nlohmann::json&)>;
  void RegisterPrepared(const std::string& type, Preparer p) { preparers_[type] = std::move(p); }
  // Nothing when the type is unknown (reported once per template load).
  Prepared Prepare(const std::string& type, const nlohmann::json& params) const;
  void Register(const std::string& type, Factory f) { factories_[type] = std::move(f); }
  template <class T>
  void Register(const std::string& type) {
    factories_[type] = [](GameObject&, const nlohmann::json&) { return std::make_unique<T>(); };
  }
  bool Has(const std::string& type) const { return factories_.count(type) > 0 || preparers_.count(type) > 0; }
  std::unique_ptr<Component> Make(const std::string& type, GameObject& obj, const nlohmann::json& params) const;

 private:
  std::map<std::string, Factory> factories_;
  std::map<std::string, Preparer> preparers_;
};

// What a component's maker reads from its template's parameters. A parameter of the wrong
// type takes its default: a designer's slip must not stop the game.
namespace TemplateParam {
Vec2 ReadVec2(const nlohmann::json& j, const char* key, Vec2 fallback);
Color ReadColor(const nlohmann::json& j, const char* key, Color fallback);  // alpha 1 when left out
std::string ReadString(const nlohmann::json& j, const char* key);           // empty when missing
int ReadInt(const nlohmann::json& j, const char* key, int fallback);
bool ReadBool(const nlohmann::json& j, const char* key, bool fallback);
}  // namespace TemplateParam

}  // namespace fc
