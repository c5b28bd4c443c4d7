#pragma once
// The frame as a list of plain drawing commands, shared by every drawing backend: the engine
// walks its scenes once and decides everything that can be decided without pixels (what is
// drawn, where, in which order, tinted how); a backend only carries the commands out, in
// order, each over what the earlier ones drew.
//
// Contract for a backend drawing a DrawList:
// - Coordinates are window pixels, origin top-left, y down, for the ScreenLayout the list was
//   built for. Rectangles are whole pixels (text boxes aside); Fill, Image and Clip
//   rectangles are never empty.
// - The list covers every window pixel (bars, then the canvas colour or a picture that hides
//   the whole canvas), so the window needs no clear first.
// - Colours are straight (not premultiplied) RGBA, each part 0..1; a backend turns a part into
//   a byte with ColorByte. No command has a colour whose alpha is 0.
// - The list starts and ends unclipped; Clip limits the commands after it to its rectangle
//   until Unclip.
// - Strings (picture paths, texts) point into the scenes: draw the list in the frame it was
//   built, before the scenes change.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/layout/screen_layout.h"

namespace fc {

class Engine;

// A colour part as a byte, as every backend turns it.
// Rounds half away from zero as std::lround does (a float plus 0.5 is exact in a double), without
// the call: every command's colour goes through here several times a frame.
inline uint8_t ColorByte(float v) {
  const float c = std::clamp(v, 0.0f, 1.0f) * 255;
  return c > 0 ? static_cast<uint8_t>(static_cast<int>(static_cast<double>(c) + 0.5)) : 0;
}

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};
struct PixelRectF {
  float x = 0, y = 0, w = 0, h = 0;
};

// Sprite pixels per canvas unit is 1/4: the art is drawn at a quarter of canvas size
// (32 px per 128-unit cell), so a nine-slice border of b sprite pixels covers 4 b units.
constexpr float kArtScale = 4;

// Colours of the frame around and under everything.
constexpr Color kBarColor{8 / 255.0f, 8 / 255.0f, 12 / 255.0f, 1};                  // letterbox bars
constexpr Color kCanvasColor{22 / 255.0f, 24 / 255.0f, 32 / 255.0f, 1};             // canvas before anything
constexpr Color kPlaceholderColor{118 / 255.0f, 118 / 255.0f, 112 / 255.0f, 1};     // a missing picture
constexpr Color kTextOutlineColor{24 / 255.0f, 18 / 255.0f, 28 / 255.0f, 1};        // the rim of outlined text
// Hurt flash: the sprite turns red for kFlashPeriod frames, then normal, and so on.
constexpr int kFlashPeriod = 3;
constexpr Color kFlashTint{1.0f, 0.28f, 0.28f, 1.0f};
constexpr float kPressedShade = 0.72f;  // a button while held or just clicked
constexpr Color kDisabledTint{0.5f, 0.5f, 0.52f, 1.0f};  // greyed, never see-through
constexpr Color kFocusRing{1.0f, 0.92f, 0.55f, 1.0f};

enum class DrawOp : uint8_t {
  Fill,    // `dst` filled with `color` (blended when its alpha is below 1, else replaced)
  Image,   // pieces of the picture `sprite`, tinted, laid over `dst` (source-over blending)
  Text,    // `text` set in `box`
  Clip,    // later commands draw only inside `dst`
  Unclip,  // later commands draw anywhere
};

// How an Image's pieces were cut from its picture. A backend may keep the pieces put
// together at the drawn size; (sprite, slicing, sliceSrc, sliceDst, dst size) names that.
enum class Slicing : uint8_t {
  Whole,  // one piece: the whole picture stretched over dst
  Nine,   // nine-slice: corners of sliceSrc picture pixels drawn at sliceDst pixels, edges and middle stretched
  Three,  // three-slice across: end caps of sliceSrc picture pixels at sliceDst pixels, the middle stretched
};

// A piece of a picture: `src` in the picture's own pixels, `dst` relative to the command's
// dst corner. Copied with nearest-neighbour scaling.
struct DrawPiece {
  PixelRect src, dst;
};

enum class TextAlign : uint8_t { Left, Center, Right };

struct DrawCommand {
  DrawOp op = DrawOp::Fill;
  PixelRect dst;  // Fill, Image, Clip
  // Fill: the colour. Image: the tint, multiplied into each pixel (alpha too). Text: the
  // colour of the letters (the outline takes only its alpha).
  Color color;

  // ---- Image ----
  // The picture's resource path, as for Resources::Get<Sprite> (the file is <path>.png under
  // the asset root), e.g. "Sprites/Player".
  std::string_view sprite;
  Slicing slicing = Slicing::Whole;
  int sliceSrc = 0, sliceDst = 0;
  uint32_t firstPiece = 0, pieceCount = 0;  // in DrawList::pieces
  // Whatever the PictureSource gave for this picture (the backend's own loaded picture), or null.
  const void* picture = nullptr;

  // ---- Text: UTF-8 ----
  std::string_view text;
  // Lines wrap at the box's width (whole pixels, rounded down; none when under 1 pixel),
  // breaking between any two characters as Chinese is set but never before a closing mark
  // (，。！？：；、）…” , . ! ?), and rather after a mark in the second half of a line than
  // inside a phrase; an explicit "\n" breaks too. Each line and the block are aligned by
  // `align` in the box; the block is centred on the box vertically, rounded to whole pixels.
  // Not clipped to the box.
  PixelRectF box;
  int pixelSize = 16;  // the font's pixel size (the CJK system font)
  bool bold = false;
  // A rim of max(1, pixelSize / 14) pixels around the letters in kTextOutlineColor, under them.
  bool outline = false;
  TextAlign align = TextAlign::Center;
};

struct DrawList {
  std::vector<DrawCommand> commands;
  std::vector<DrawPiece> pieces;
  // Commands before this one draw the bars and the board; the widgets come after.
  uint32_t boardEnd = 0;

  std::span<const DrawPiece> PiecesOf(const DrawCommand& c) const { return {pieces.data() + c.firstPiece, c.pieceCount}; }
  void Clear() {
    commands.clear();
    pieces.clear();
    boardEnd = 0;
  }
};

// What a backend knows of a picture it has loaded.
struct PictureFacts {
  int width = 0, height = 0;  // picture pixels
  bool opaque = false;        // no see-through pixel (false when unsure)
  const void* picture = nullptr;  // handed back in the Image commands that draw it
};

// The backend's pictures, asked while the list is built. Find returns null when the picture
// cannot be drawn (no such sprite, no file, not decodable): a placeholder box stands in for
// it. Asked only for pictures that will be drawn, in drawing order.
class PictureSource {
 public:
  virtual const PictureFacts* Find(const std::string& sprite) = 0;

 protected:
  ~PictureSource() = default;
};

// A PictureSource's answers kept by the string they were asked with: a frame asks for the same
// pictures through the same strings (a renderer's sprite, a widget's image) every frame, and a
// pointer and a compare cost less than hashing the path. The answers must outlive the memo.
class PictureMemo {
 public:
  template <class Look>  // const PictureFacts* (const std::string&)
  const PictureFacts* Find(const std::string& sprite, Look&& look) {
    Slot& s = slots_[(reinterpret_cast<uintptr_t>(&sprite) >> 4) % kSlots];
    if (s.key == &sprite && s.path == sprite) return s.facts;  // the path may have changed in place
    s.facts = look(sprite);
    s.key = &sprite;
    s.path = sprite;
    return s.facts;
  }

 private:
  static constexpr size_t kSlots = 512;
  struct Slot {
    const std::string* key = nullptr;
    std::string path;
    const PictureFacts* facts = nullptr;
  };
  std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
};

// Draws the engine's scenes into `out` (cleared first) for a window of layout.width x
// layout.height pixels: the 1080 x 2160 canvas letterboxed (or widened) into it, letterbox
// bars, the world layer (sprites and tile maps by sorting order, then scene order), then the
// widgets in UI draw order. Reads the scenes only. `engine` must be the current engine.
void BuildDrawList(Engine& engine, const ScreenLayout& layout, PictureSource& pictures, DrawList& out);

}  // namespace fc
