#pragma once
#include <string>
#include <unordered_map>

#include "platform/layout/screen_layout.h"
#include "platform/render/draw_list.h"
#include "platform/render/frame_diff.h"

namespace fc {
class Engine;
}

namespace fc::web {

// Carries out the engine's draw list on the page's canvas: pictures are the browser's decoded
// ones (copied with nearest-neighbour scaling, tinted by multiplying), texts are set by the
// canvas in the system's CJK fonts. The canvas keeps the last frame's pixels, so a frame draws
// again only the rectangles where its list differs from the last one.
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
  struct Ink final : TextInk {
    PixelRect InkOf(const DrawCommand& text) override;
  };
  const PictureFacts* Find(Engine& engine, const std::string& sprite);
  // The commands of `list` touching `region`, clipped to it; every command when it is null.
  void Execute(const DrawList& list, const PixelRect* region);

  std::unordered_map<std::string, Picture> pictures_;  // misses kept with id -1
  DrawList list_;
  FrameDiff diff_;
  Ink ink_;
};

}  // namespace fc::web
