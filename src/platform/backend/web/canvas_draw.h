#pragma once
#include <string>
#include <unordered_map>

#include "platform/core/math.h"
#include "platform/input/input.h"

namespace fc {
class Engine;
class GameObject;
}  // namespace fc

namespace fc::web {

// Draws the engine's scenes on the page's canvas with the native drawer's rules: the world
// layer by sorting order, then the widgets in UI draw order, on the canvas grown to the
// output's shape. Pictures are the browser's decoded ones; texts are set by the canvas.
class CanvasDrawer {
 public:
  // `layout` is the canvas backing size in pixels. `engine` must be the current engine.
  void Draw(Engine& engine, const ScreenLayout& layout);

 private:
  struct Picture {
    int id = -1, w = 0, h = 0;
  };
  struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  const Picture* Find(Engine& engine, const std::string& sprite);
  void DrawWidget(Engine& engine, GameObject& obj);
  void Blit(Engine& engine, const std::string& sprite, const Rect& dst, Color tint);
  void BlitSliced(Engine& engine, const std::string& sprite, const Rect& dst, int border, Color tint);
  void BlitThreeSlice(Engine& engine, const std::string& sprite, const Rect& dst, int cap, Color tint);
  void Piece(const Picture& p, const Rect& src, const Rect& dst, Color tint);
  void Placeholder(const Rect& dst, Color tint);
  void Fill(const Rect& dst, Color c);
  Rect CanvasRect(Vec2 centre, Vec2 size) const;

  std::unordered_map<std::string, Picture> pictures_;  // misses kept with id -1
  ScreenLayout layout_;
};

}  // namespace fc::web
