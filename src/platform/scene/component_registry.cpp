#include "platform/scene/component_registry.h"

#include <iostream>

namespace fc {

std::unique_ptr<Component> ComponentRegistry::Make(const std::string& type, GameObject& obj,
                                                   const nlohmann::json& params) const {
  auto it = factories_.find(type);
  if (it == factories_.end()) {
    std::cerr << "farcorner: unknown component type \"" << type << "\" in an object template\n";
    return nullptr;
  }
  return it->second(obj, params);
}

}  // namespace fc
