#pragma once
#include <string>
#include <unordered_map>

#include "platform/input/input.h"
#include "platform/render/draw_list.h"

namespace fc {
class Engine;
}

namespace fc::web {

// Carries out the engine's draw list on the page's canvas: pictures are the browser's decoded
// ones (copied with nearest-neighbour scaling, tinted by multiplying), texts are set by the
// canvas in the system's CJK fonts.
class CanvasDrawer {
 public:
  // `layout` is the canvas backing size in pixels. `engine` must be the current engine.
  void Draw(Engine& engine, const ScreenLayout& layout);

 private:
  struct Picture {
    int id = -1;  // the page's decoded picture
    PictureFacts facts;
  };
  struct Pictures;
  const PictureFacts* Find(Engine& engine, const std::string& sprite);
  void Execute(const DrawList& list);

  std::unordered_map<std::string, Picture> pictures_;  // misses kept with id -1
  DrawList list_;
};

}  // namespace fc::web
