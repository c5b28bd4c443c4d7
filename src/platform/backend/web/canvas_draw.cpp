/*
 * Turns a frame's draw list into calls on the page's canvas. Draw builds the list, with Pictures
 * resolving sprite names through Find, then diff_ compares it with the last frame's and names the
 * dirty rectangles. Execute runs the list once for each rectangle, or once unclipped when the
 * whole frame is dirty. It reads its bounds from diff_, so diff_.Next must have seen the same list
 * first.
 */
#include "platform/backend/web/canvas_draw.h"

#include "platform/backend/web/js_calls.h"
#include "platform/engine.h"
#include "platform/resources/resources.h"

namespace fc::web {

namespace {
// The page takes alignment as a number: 0 for Left, 2 for Right, 1 for anything else.
int AlignOf(const DrawCommand& c) { return c.align == TextAlign::Left ? 0 : c.align == TextAlign::Right ? 2 : 1; }
}  // namespace

struct CanvasDrawer::Pictures final : PictureSource {
  CanvasDrawer& drawer;
  Engine& engine;
  Pictures(CanvasDrawer& d, Engine& e) : drawer(d), engine(e) {}
  const PictureFacts* Find(const std::string& sprite) override { return drawer.Find(engine, sprite); }
};

const PictureFacts* CanvasDrawer::Find(Engine& engine, const std::string& sprite) {
  // A name seen before skips the load even when that load failed, so a miss is not asked of the
  // page again.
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

PixelRect CanvasDrawer::Ink::InkOf(const DrawCommand& c) {
  // Alpha is not passed, so a text that only fades keeps the same ink rectangle.
  double out[4] = {};
  if (!fc_web_text_ink(c.text.data(), static_cast<int>(c.text.size()), c.pixelSize, c.bold, c.outline, AlignOf(c),
                       c.box.x, c.box.y, c.box.w, c.box.h, ColorByte(c.color.r), ColorByte(c.color.g),
                       ColorByte(c.color.b), out))
    return {};
  return {static_cast<int>(out[0]), static_cast<int>(out[1]), static_cast<int>(out[2]), static_cast<int>(out[3])};
}

void CanvasDrawer::Execute(const DrawList& list, const PixelRect* region) {
  const std::vector<PixelRect>& bounds = diff_.Bounds();
  if (region) fc_web_clip(region->x, region->y, region->w, region->h);
  bool clipped = false;
  for (size_t i = 0; i < list.commands.size(); ++i) {
    const DrawCommand& c = list.commands[i];
    const PixelRect& d = c.dst;
    const bool drawing = c.op == DrawOp::Fill || c.op == DrawOp::Image || c.op == DrawOp::Text;
    // Clip and Unclip are never skipped, or later commands would draw under the wrong clip.
    if (region && drawing && !Overlaps(bounds[i], *region)) continue;
    switch (c.op) {
      case DrawOp::Fill:
        fc_web_fill(d.x, d.y, d.w, d.h, ColorByte(c.color.r), ColorByte(c.color.g), ColorByte(c.color.b),
                    ColorByte(c.color.a) / 255.0);
        break;
      case DrawOp::Image: {
        // Find stored the address of its map entry here, so the cast gets the page's id back.
        const auto* p = static_cast<const Picture*>(c.picture);
        if (!p) break;
        // Pieces are placed relative to the command: with d.x 100 and piece.dst.x 8, the piece
        // lands at 108.
        for (const DrawPiece& piece : list.PiecesOf(c))
          fc_web_blit(p->id, piece.src.x, piece.src.y, piece.src.w, piece.src.h, d.x + piece.dst.x,
                      d.y + piece.dst.y, piece.dst.w, piece.dst.h, ColorByte(c.color.r), ColorByte(c.color.g),
                      ColorByte(c.color.b), ColorByte(c.color.a) / 255.0);
        break;
      }
      case DrawOp::Text:
        fc_web_text(c.text.data(), static_cast<int>(c.text.size()), c.pixelSize, c.bold, c.outline, AlignOf(c),
                    c.box.x, c.box.y, c.box.w, c.box.h, ColorByte(c.color.r), ColorByte(c.color.g),
                    ColorByte(c.color.b), ColorByte(c.color.a) / 255.0);
        break;
      // A second Clip replaces the first rather than narrowing it.
      case DrawOp::Clip:
        // Nested in the region's clip, the canvas draws in both.
        if (clipped) fc_web_unclip();
        fc_web_clip(d.x, d.y, d.w, d.h);
        clipped = true;
        break;
      case DrawOp::Unclip:
        // Without an open Clip this does nothing; an unclip here would remove the region's clip
        // instead.
        if (clipped) fc_web_unclip();
        clipped = false;
        break;
    }
  }
  // A list may end still clipped: its clip is closed before the region's, so the next pass starts
  // with none.
  if (clipped) fc_web_unclip();
  if (region) fc_web_unclip();
}

void CanvasDrawer::Draw(Engine& engine, const ScreenLayout& layout) {
  Pictures pictures(*this, engine);
  BuildDrawList(engine, layout, pictures, list_);
  // A canvas that lost its pixels (a new backing size, a lost context) has no last frame.
  if (fc_web_begin_frame()) diff_.Invalidate();
  // Comes after the Invalidate above, so lost pixels count in this frame's result.
  const DirtyRegion dirty = diff_.Next(list_, layout.width, layout.height, ink_);
  // Done outside Execute, which skips texts beyond its region and may run several times: here each
  // text is noted once.
  for (const DrawCommand& c : list_.commands)
    if (c.op == DrawOp::Text)
      fc_web_note_text(c.text.data(), static_cast<int>(c.text.size()), c.box.x, c.box.y, c.box.w, c.box.h);
  if (dirty.whole) {
    Execute(list_, nullptr);
  } else {
    for (const PixelRect& r : dirty.rects) Execute(list_, &r);
  }
  // Tests ask for every frame drawn again whole beside the canvas, to hold the two against each other.
  if (fc_web_checking_frames()) {
    fc_web_check_begin();
    Execute(list_, nullptr);
    fc_web_check_end(dirty.whole ? 1 : 0, static_cast<int>(dirty.rects.size()));
  }
  fc_web_end_frame();
}

}  // namespace fc::web
