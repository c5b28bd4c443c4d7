/*
 * Compares two successive frames of drawing commands and works out which window rectangles must be
 * drawn again. Next has Record flatten the new list into entries with their own copies of strings
 * and pieces, skips the common start of the two frames, then walks the rest side by side while
 * Find looks ahead for matches. The bounds of unmatched entries go through MergeDirty, which joins
 * them into few rectangles. The frames then swap roles, so each call builds on what the one before
 * left in last_.
 */
#include "platform/render/frame_diff.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

namespace fc {

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

bool Overlaps(const PixelRect& a, const PixelRect& b) { return !Empty(Intersect(a, b)); }

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  // An empty rectangle is left out rather than boxed in, or a default one at 0, 0 would stretch
  // the result to the window's corner.
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

int64_t Area(const PixelRect& r) { return Empty(r) ? 0 : int64_t(r.w) * r.h; }

// Rectangles that overlap or share an edge become one; repeated until none do.
void MergeTouching(std::vector<PixelRect>& rs) {
  // A joined box can reach rectangles already passed over, so another pass follows any that merged
  // something. This ends because each merge leaves one rectangle fewer.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rs.size(); ++i)
      for (size_t j = i + 1; j < rs.size(); ++j) {
        const PixelRect& a = rs[i];
        const PixelRect& b = rs[j];
        // The <= counts shared edges: {0, 0, 10, 10} and {10, 0, 5, 10} touch and become {0, 0,
        // 15, 10}.
        const bool touch = a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
        // Touching only at a corner is not worth joining.
        const bool corner = (a.x + a.w == b.x || b.x + b.w == a.x) && (a.y + a.h == b.y || b.y + b.h == a.y);
        if (!touch || corner) continue;
        rs[i] = Union(a, b);
        rs[j] = rs.back();
        rs.pop_back();
        merged = true;
        // The former last rectangle now sits in slot j and has not been compared with i yet.
        --j;
      }
  }
}

// Joins the pair that wastes the fewest pixels until `limit` are left.
void MergeDownTo(std::vector<PixelRect>& rs, size_t limit) {
  while (rs.size() > limit) {
    size_t bi = 0, bj = 1;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < rs.size(); ++i)
      for (size_t j = i + 1; j < rs.size(); ++j) {
        // The rectangles are disjoint here, so this is what the box adds: {0, 0, 10, 10} and {20,
        // 0, 10, 10} give 300 - 100 - 100 = 100.
        const int64_t waste = Area(Union(rs[i], rs[j])) - Area(rs[i]) - Area(rs[j]);
        if (waste < best) best = waste, bi = i, bj = j;
      }
    rs[bi] = Union(rs[bi], rs[bj]);
    rs[bj] = rs.back();
    rs.pop_back();
    MergeTouching(rs);  // the joined box may now cover others
  }
}

uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}
uint64_t MixRect(uint64_t h, const PixelRect& r) {
  return Mix(Mix(Mix(Mix(h, uint32_t(r.x)), uint32_t(r.y)), uint32_t(r.w)), uint32_t(r.h));
}
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
// Red lands in the top byte and alpha in the lowest, where Record tests it. Colours that round to
// the same bytes compare equal, so a smaller change causes no redraw.
uint32_t ColorBytes(const Color& c) {
  return uint32_t(ColorByte(c.r)) << 24 | uint32_t(ColorByte(c.g)) << 16 | uint32_t(ColorByte(c.b)) << 8 |
         ColorByte(c.a);
}

}  // namespace

DirtyRegion MergeDirty(std::vector<PixelRect> rects, int width, int height, const DirtyLimits& limits) {
  DirtyRegion out;
  // The early returns keep this, so a window without area or with too much changed is drawn whole.
  // An empty `rects` ends as not whole with no rectangles.
  out.whole = true;
  if (width <= 0 || height <= 0) return out;
  const PixelRect window{0, 0, width, height};
  const size_t limit = static_cast<size_t>(std::max(1, limits.maxRects));
  // Kept small as it grows, so a frame of many scattered changes costs no more than a few.
  const size_t slack = std::max<size_t>(4 * limit, 32);
  std::vector<PixelRect>& rs = out.rects;
  for (const PixelRect& r : rects) {
    const PixelRect c = Intersect(r, window);
    if (Empty(c)) continue;
    rs.push_back(c);
    if (rs.size() > slack) {
      MergeTouching(rs);
      if (rs.size() > limit) MergeDownTo(rs, limit);
    }
  }
  MergeTouching(rs);
  MergeDownTo(rs, limit);
  // The rectangles are disjoint after merging, so the sum counts no pixel twice. In a 1000 x 1000
  // window with a share of 0.6, 610000 covered pixels make it whole.
  int64_t covered = 0;
  for (const PixelRect& r : rs) covered += Area(r);
  if (static_cast<double>(covered) > limits.wholeShare * static_cast<double>(Area(window))) {
    rs.clear();
    return out;
  }
  out.whole = false;
  return out;
}

// The current clip is folded into each entry, so Clip and Unclip get no entry and matter only
// through the commands they limit.
void FrameDiff::Record(const DrawList& list, int width, int height, TextInk& ink, Frame& out) {
  out.Clear();
  bounds_.assign(list.commands.size(), PixelRect{});
  const PixelRect window{0, 0, width, height};
  PixelRect clip = window;
  for (size_t i = 0; i < list.commands.size(); ++i) {
    const DrawCommand& c = list.commands[i];
    if (c.op == DrawOp::Clip) {
      // A new Clip replaces the one before instead of narrowing it. One outside the window leaves
      // an empty clip, which drops the commands under it.
      clip = Intersect(c.dst, window);
      continue;
    }
    if (c.op == DrawOp::Unclip) {
      clip = window;
      continue;
    }
    Entry e;
    e.op = c.op;
    e.clip = clip;
    e.color = ColorBytes(c.color);
    const PixelRect extent = c.op == DrawOp::Text ? ink.InkOf(c) : c.dst;
    e.bounds = Intersect(extent, clip);
    if (Empty(e.bounds) || (e.color & 0xFF) == 0) continue;  // draws nothing: its place does not matter
    bounds_[i] = e.bounds;
    if (c.op == DrawOp::Text) {
      KeepText(c, e, out);
    } else {
      // Kept unclipped beside the bounds: the same visible part of a picture can show other pixels
      // when the full rectangle has another place or size.
      e.dst = c.dst;
    }
    if (c.op == DrawOp::Image) KeepImage(list, c, e, out);
    // Skipped commands make this differ from the entry's own place: Fill, Clip, Fill gives two
    // entries, with command 0 and 2.
    e.command = static_cast<uint32_t>(i);
    out.entries.push_back(e);
  }
}

void FrameDiff::KeepText(const DrawCommand& c, Entry& e, Frame& out) {
  e.box = c.box;
  e.pixelSize = c.pixelSize;
  e.bold = c.bold;
  e.outline = c.outline;
  e.align = c.align;
  // An offset, since a view into strings would dangle once a later append moves the buffer.
  e.text = static_cast<uint32_t>(out.strings.size());
  e.textLen = static_cast<uint32_t>(c.text.size());
  out.strings.append(c.text);
}

void FrameDiff::KeepImage(const DrawList& list, const DrawCommand& c, Entry& e, Frame& out) {
  e.picture = c.picture;
  e.slicing = c.slicing;
  e.sliceSrc = c.sliceSrc;
  e.sliceDst = c.sliceDst;
  e.sprite = static_cast<uint32_t>(out.strings.size());
  e.spriteLen = static_cast<uint32_t>(c.sprite.size());
  out.strings.append(c.sprite);
  e.firstPiece = static_cast<uint32_t>(out.pieces.size());
  e.pieceCount = c.pieceCount;
  const std::span<const DrawPiece> pieces = list.PiecesOf(c);
  out.pieces.insert(out.pieces.end(), pieces.begin(), pieces.end());
}

// Offsets into strings and pieces stay out of the hash, because the same content can sit at
// different places in the two frames.
uint64_t FrameDiff::HashOf(const Frame& f, const Entry& e) {
  // Only what Same compares goes in, so equal entries hash alike.
  uint64_t h = Mix(Mix(uint64_t(e.op), e.color), reinterpret_cast<uintptr_t>(e.picture));
  h = MixRect(MixRect(MixRect(h, e.bounds), e.clip), e.dst);
  if (e.op == DrawOp::Text) {
    h = Mix(Mix(Mix(Mix(h, Bits(e.box.x)), Bits(e.box.y)), Bits(e.box.w)), Bits(e.box.h));
    h = Mix(Mix(h, uint64_t(e.pixelSize) << 8 | e.bold << 2 | e.outline << 1), uint64_t(e.align));
    return Mix(h, std::hash<std::string_view>{}(std::string_view(f.strings).substr(e.text, e.textLen)));
  }
  if (e.op != DrawOp::Image) return h;
  for (uint32_t k = 0; k < e.pieceCount; ++k) {
    const DrawPiece& p = f.pieces[e.firstPiece + k];
    h = MixRect(MixRect(h, p.src), p.dst);
  }
  h = Mix(Mix(Mix(h, uint64_t(e.slicing)), uint32_t(e.sliceSrc)), uint32_t(e.sliceDst));
  // The picture stands for its path in the hash (Same compares the paths themselves).
  return e.picture ? h : Mix(h, std::hash<std::string_view>{}(std::string_view(f.strings).substr(e.sprite, e.spriteLen)));
}

bool FrameDiff::Same(const Frame& fa, const Entry& a, const Frame& fb, const Entry& b) {
  if (a.op != b.op || a.color != b.color || a.picture != b.picture || !(a.bounds == b.bounds) ||
      !(a.clip == b.clip) || !(a.dst == b.dst))
    return false;
  if (a.op == DrawOp::Text) {
    if (a.box.x != b.box.x || a.box.y != b.box.y || a.box.w != b.box.w || a.box.h != b.box.h ||
        a.pixelSize != b.pixelSize || a.bold != b.bold || a.outline != b.outline || a.align != b.align)
      return false;
    return std::string_view(fa.strings).substr(a.text, a.textLen) ==
           std::string_view(fb.strings).substr(b.text, b.textLen);
  }
  if (a.op == DrawOp::Image) {
    if (a.slicing != b.slicing || a.sliceSrc != b.sliceSrc || a.sliceDst != b.sliceDst ||
        a.pieceCount != b.pieceCount ||
        std::string_view(fa.strings).substr(a.sprite, a.spriteLen) !=
            std::string_view(fb.strings).substr(b.sprite, b.spriteLen))
      return false;
    for (uint32_t k = 0; k < a.pieceCount; ++k) {
      const DrawPiece& p = fa.pieces[a.firstPiece + k];
      const DrawPiece& q = fb.pieces[b.firstPiece + k];
      if (!(p.src == q.src) || !(p.dst == q.dst)) return false;
    }
  }
  return true;
}

size_t FrameDiff::Find(Frame& f, size_t from, size_t start, Frame& ef, Entry& e) {
  // Hashes and the index only for what is searched: the common start of the two frames never is.
  auto hashed = [](Frame& fr, Entry& en) {
    // The hash stays with its entry through the swap in Next, so one worked out for the new frame
    // serves again when that frame is the last one.
    if (!en.hashed) en.hash = HashOf(fr, en), en.hashed = true;
    return en.hash;
  };
  if (!f.indexed) {
    f.index.clear();
    for (size_t i = start; i < f.entries.size(); ++i) f.index.emplace_back(hashed(f, f.entries[i]), static_cast<uint32_t>(i));
    std::sort(f.index.begin(), f.index.end());
    f.indexed = true;
  }
  const uint64_t h = hashed(ef, e);
  // Pairs sort by hash, then place, so this lands on the nearest place not before `from`. With (7,
  // 3) and (7, 9) in the index, hash 7 and `from` 5 lead to place 9. Same then rules out different
  // entries that share a hash.
  auto p = std::lower_bound(f.index.begin(), f.index.end(), std::pair{h, static_cast<uint32_t>(from)});
  for (; p != f.index.end() && p->first == h; ++p)
    if (Same(f, f.entries[p->second], ef, e)) return p->second;
  return SIZE_MAX;
}

DirtyRegion FrameDiff::Next(const DrawList& now, int width, int height, TextInk& ink, const DirtyLimits& limits) {
  Record(now, width, height, ink, next_);
  const bool comparable = valid_ && width == width_ && height == height_;
  DirtyRegion region;
  samePrefix_ = 0;
  if (comparable) {
    last_.index.clear();  // made for another start, when it was the next frame
    last_.indexed = false;
    size_t k = 0;
    while (k < last_.entries.size() && k < next_.entries.size() && Same(last_, last_.entries[k], next_, next_.entries[k]))
      ++k;
    // Translated from entry to list position, so clips and commands that draw nothing ahead of the
    // first difference count too.
    samePrefix_ = k < next_.entries.size() ? next_.entries[k].command : now.commands.size();
    // Matched commands form a sequence common to both frames, in order: a pixel no unmatched
    // command touches sees the same commands in the same order, so it does not change.
    std::vector<Entry>& a = last_.entries;
    std::vector<Entry>& b = next_.entries;
    std::vector<PixelRect> changed;
    size_t i = k, j = k;  // the first k match already
    // Everything before i and j is either matched or has its bounds in `changed`.
    while (i < a.size() && j < b.size()) {
      if (Same(last_, a[i], next_, b[j])) {
        ++i, ++j;
        continue;
      }
      const size_t p = Find(last_, i, k, next_, b[j]);  // b[j] further on in the last frame
      const size_t q = Find(next_, j, k, last_, a[i]);  // a[i] further on in this one
      // The shorter skip wins, and a tie skips in the last frame. With X Y before and Y X now, X
      // is marked gone, Y matches, and the loop after this one marks X as new.
      if (p != SIZE_MAX && (q == SIZE_MAX || p - i <= q - j)) {
        for (; i < p; ++i) changed.push_back(a[i].bounds);  // gone
      } else if (q != SIZE_MAX) {
        for (; j < q; ++j) changed.push_back(b[j].bounds);  // new
      } else {
        // Neither command turns up further on in the other frame, so the old extent must be
        // uncovered and the new one drawn.
        changed.push_back(a[i++].bounds);
        changed.push_back(b[j++].bounds);
      }
    }
    for (; i < a.size(); ++i) changed.push_back(a[i].bounds);
    for (; j < b.size(); ++j) changed.push_back(b[j].bounds);
    region = MergeDirty(std::move(changed), width, height, limits);
  }
  std::swap(last_, next_);
  width_ = width;
  height_ = height;
  valid_ = true;
  return region;
}

}  // namespace fc
