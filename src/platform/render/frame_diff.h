#pragma once
// What changed between the frame last drawn and the next one, as window rectangles to draw
// again. A pixel can only change where a command of one frame is not matched by an equal
// command (same kind, rect, picture, colour bytes, text, clip) of the other in the same order,
// so the rectangles are the extents of the unmatched commands, merged into a few.
//
// Redrawing a rectangle: set the clip to it (each Clip of the list narrowed to it), and carry
// out, in order, the commands whose Bounds touch it. The list covers every pixel, so what was
// there before does not matter.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/draw_list.h"

namespace fc {

// Where a Text command puts pixels (letters and outline), which only the backend's fonts know;
// an empty rectangle when it draws nothing.
class TextInk {
 public:
  virtual PixelRect InkOf(const DrawCommand& text) = 0;

 protected:
  ~TextInk() = default;
};

struct DirtyRegion {
  bool whole = true;             // draw and present the whole window
  std::vector<PixelRect> rects;  // otherwise: disjoint, inside the window, never empty
  bool Nothing() const { return !whole && rects.empty(); }
};

struct DirtyLimits {
  int maxRects = 8;         // more changed spots than this are merged into fewer, larger ones
  double wholeShare = 0.6;  // rectangles covering more of the window than this make it whole
};

constexpr bool Empty(const PixelRect& r) { return r.w <= 0 || r.h <= 0; }
PixelRect Intersect(const PixelRect& a, const PixelRect& b);  // empty ({}) when they do not meet
bool Overlaps(const PixelRect& a, const PixelRect& b);
PixelRect Union(const PixelRect& a, const PixelRect& b);  // the box around both

// Remembers the last frame given to it (its own copies: the list's strings live only as long
// as the frame) and tells what the next one changes.
class FrameDiff {
 public:
  // Compares `now`, built for a width x height window, with the frame last given here, then
  // keeps `now` in its place. Whole when there was none, the size differs, or Invalidate was
  // called since.
  DirtyRegion Next(const DrawList& now, int width, int height, TextInk& ink, const DirtyLimits& limits = {});
  // The window no longer shows the last frame (a new surface, an expose): the next is whole.
  void Invalidate() { valid_ = false; }
  // For each command of the list last given to Next, the window pixels it may touch after its
  // clip (empty for Clip, Unclip and commands that draw nothing).
  const std::vector<PixelRect>& Bounds() const { return bounds_; }
  // How many leading commands of the list last given to Next draw just as the frame before
  // did, in the same order (0 when that frame was whole).
  size_t SamePrefix() const { return samePrefix_; }

 private:
  struct Entry {
    uint64_t hash = 0;    // worked out the first time the entry is searched for
    bool hashed = false;
    DrawOp op = DrawOp::Fill;
    PixelRect bounds, dst, clip;
    PixelRectF box;
    uint32_t color = 0;  // the colour's bytes
    const void* picture = nullptr;
    Slicing slicing = Slicing::Whole;
    int sliceSrc = 0, sliceDst = 0, pixelSize = 0;
    bool bold = false, outline = false;
    TextAlign align = TextAlign::Center;
    uint32_t sprite = 0, spriteLen = 0, text = 0, textLen = 0;  // in strings_
    uint32_t firstPiece = 0, pieceCount = 0;                      // in pieces_
    uint32_t command = 0;                                         // its index in the list
  };
  struct Frame {
    std::vector<Entry> entries;  // drawing commands only, in order
    std::string strings;
    std::vector<DrawPiece> pieces;
    // (hash, place) of every entry from the compare's start on, sorted; made the first time a
    // frame is searched in a compare.
    std::vector<std::pair<uint64_t, uint32_t>> index;
    bool indexed = false;
    void Clear() {
      entries.clear();
      strings.clear();
      pieces.clear();
      index.clear();
      indexed = false;
    }
  };
  void Record(const DrawList& list, int width, int height, TextInk& ink, Frame& out);
  // What a text or a picture adds to its entry beyond the place and colour every command has.
  static void KeepText(const DrawCommand& c, Entry& e, Frame& out);
  static void KeepImage(const DrawList& list, const DrawCommand& c, Entry& e, Frame& out);
  static uint64_t HashOf(const Frame& f, const Entry& e);
  static bool Same(const Frame& fa, const Entry& a, const Frame& fb, const Entry& b);
  // The first place at or after `from` in `f` that holds a command equal to `e` of `ef`, or
  // SIZE_MAX. Every search of one compare passes the same `start` (at most `from`): the places
  // before it are never indexed.
  static size_t Find(Frame& f, size_t from, size_t start, Frame& ef, Entry& e);

  Frame last_, next_;
  std::vector<PixelRect> bounds_;
  size_t samePrefix_ = 0;
  int width_ = 0, height_ = 0;
  bool valid_ = false;
};

// Merges `rects` (clipped to the width x height window, empty ones dropped) into at most
// limits.maxRects disjoint rectangles covering them; whole when those cover more than
// limits.wholeShare of the window.
DirtyRegion MergeDirty(std::vector<PixelRect> rects, int width, int height, const DirtyLimits& limits = {});

}  // namespace fc
