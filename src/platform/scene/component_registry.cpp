#include "platform/scene/component_registry.h"

#include <iostream>

namespace fc {

ComponentRegistry::Prepared ComponentRegistry::Prepare(const std::string& type, const nlohmann::json& params) const {
  if (auto p = preparers_.find(type); p != preparers_.end()) return p->second(params);
  auto it = factories_.find(type);
  if (it == factories_.end()) {
    std::cerr << "farcorner: unknown component type \"" << type << "\" in an object template\n";
    return nullptr;
  }
  Factory f = it->second;
  return [f, params](GameObject& o) { return f(o, params); };
}

std::unique_ptr<Component> ComponentRegistry::Make(const std::string& type, GameObject& obj,
                                                   const nlohmann::json& params) const {
  if (auto p = preparers_.find(type); p != preparers_.end()) return p->second(params)(obj);
  auto it = factories_.find(type);
  if (it == factories_.end()) {
    std::cerr << "farcorner: unknown component type \"" << type << "\" in an object template\n";
    return nullptr;
  }
  return it->second(obj, params);
}

}  // namespace fc
