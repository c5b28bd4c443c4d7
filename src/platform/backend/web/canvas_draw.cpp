#include "platform/backend/web/canvas_draw.h"

#include "platform/backend/web/js_calls.h"
#include "platform/engine.h"
#include "platform/resources/resources.h"

namespace fc::web {

struct CanvasDrawer::Pictures final : PictureSource {
  CanvasDrawer& drawer;
  Engine& engine;
  Pictures(CanvasDrawer& d, Engine& e) : drawer(d), engine(e) {}
  const PictureFacts* Find(const std::string& sprite) override { return drawer.Find(engine, sprite); }
};

const PictureFacts* CanvasDrawer::Find(Engine& engine, const std::string& sprite) {
  auto [it, fresh] = pictures_.try_emplace(sprite);
  Picture& p = it->second;
  if (fresh) {
    if (auto s = engine.resources.Get<Sprite>(sprite)) {
      int size[2] = {0, 0};
      p.id = fc_web_picture(s->file.string().c_str(), size);
      p.facts.width = size[0];
      p.facts.height = size[1];
      p.facts.picture = &p;  // a node of the map: it stays where it is
    }
    if (p.id < 0)
      engine.resources.ReportOnce("draw:" + sprite,
                                  "farcorner: no picture for sprite \"" + sprite + "\"; a grey box stands in for it");
  }
  return p.id >= 0 ? &p.facts : nullptr;
}

void CanvasDrawer::Execute(const DrawList& list) {
  fc_web_begin_frame();
  bool clipped = false;
  for (const DrawCommand& c : list.commands) {
    const PixelRect& d = c.dst;
    switch (c.op) {
      case DrawOp::Fill:
        fc_web_fill(d.x, d.y, d.w, d.h, ColorByte(c.color.r), ColorByte(c.color.g), ColorByte(c.color.b),
                    ColorByte(c.color.a) / 255.0);
        break;
      case DrawOp::Image: {
        const auto* p = static_cast<const Picture*>(c.picture);
        if (!p) break;
        for (const DrawPiece& piece : list.PiecesOf(c))
          fc_web_blit(p->id, piece.src.x, piece.src.y, piece.src.w, piece.src.h, d.x + piece.dst.x,
                      d.y + piece.dst.y, piece.dst.w, piece.dst.h, ColorByte(c.color.r), ColorByte(c.color.g),
                      ColorByte(c.color.b), ColorByte(c.color.a) / 255.0);
        break;
      }
      case DrawOp::Text:
        fc_web_text(c.text.data(), static_cast<int>(c.text.size()), c.pixelSize, c.bold, c.outline,
                    c.align == TextAlign::Left ? 0 : c.align == TextAlign::Right ? 2 : 1, c.box.x, c.box.y, c.box.w,
                    c.box.h, ColorByte(c.color.r), ColorByte(c.color.g), ColorByte(c.color.b),
                    ColorByte(c.color.a) / 255.0);
        break;
      case DrawOp::Clip:
        if (clipped) fc_web_unclip();
        fc_web_clip(d.x, d.y, d.w, d.h);
        clipped = true;
        break;
      case DrawOp::Unclip:
        if (clipped) fc_web_unclip();
        clipped = false;
        break;
    }
  }
  if (clipped) fc_web_unclip();
  fc_web_end_frame();
}

void CanvasDrawer::Draw(Engine& engine, const ScreenLayout& layout) {
  Pictures pictures(*this, engine);
  BuildDrawList(engine, layout, pictures, list_);
  Execute(list_);
}

}  // namespace fc::web
