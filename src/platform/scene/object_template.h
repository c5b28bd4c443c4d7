#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fc {

class Resources;

// A designer's object template ("prefab"), loaded from JSON:
// {"name", "tag", "layer", "active", "position": [x, y], "size": [w, h],
//  "components": [{"type": "SpriteRenderer", ...}, ...], "children": [...]}
// Components are made through the component registry by their "type".
struct GameObjectTemplate {
  std::string name;
  std::string tag = "Untagged";
  std::string layer = "Default";
  bool active = true;
  float x = 0, y = 0, w = 0, h = 0;
  std::vector<nlohmann::json> components;
  std::vector<std::string> componentTypes;  // "type" of each, read once at load
  // Makers with their parameters read, filled at the first copy (the registry may still be
  // gaining types while templates load).
  mutable std::vector<std::function<std::unique_ptr<class Component>(class GameObject&)>> makers;
  mutable bool prepared = false;
  std::vector<GameObjectTemplate> children;

  static std::shared_ptr<GameObjectTemplate> FromJson(const nlohmann::json& j, int depth = 0);
  static std::shared_ptr<GameObjectTemplate> LoadAsset(Resources& res, const std::string& path);
};

}  // namespace fc
