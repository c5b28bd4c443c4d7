// What a frame changes, from two draw lists: the rectangles must hold every pixel that differs,
// and stay few and small.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/render/frame_diff.h"

namespace fc {
namespace {

// Letters are as wide as the box, as tall as the font, centred on the box.
struct BoxInk final : TextInk {
  // The ink depends only on the box and the font size. For the board's label, box {40, 48, 24, 12}
  // at size 8, the top is 48 + (12 - 8) / 2 = 50, giving 24 x 8 pixels at (40, 50).
  PixelRect InkOf(const DrawCommand& c) override {
    const int h = c.pixelSize;
    return {static_cast<int>(std::lround(c.box.x)), static_cast<int>(std::lround(c.box.y + (c.box.h - h) / 2)),
            static_cast<int>(std::lround(c.box.w)), h};
  }
};

constexpr int kW = 96, kH = 64;
const int kPic1 = 1, kPic2 = 2;  // stand-ins for a backend's pictures

DrawCommand FillCmd(PixelRect r, Color c) {
  DrawCommand d;
  d.op = DrawOp::Fill;
  d.dst = r;
  d.color = c;
  return d;
}
DrawCommand ClipCmd(PixelRect r) {
  DrawCommand d;
  d.op = DrawOp::Clip;
  d.dst = r;
  return d;
}
DrawCommand UnclipCmd() {
  DrawCommand d;
  d.op = DrawOp::Unclip;
  return d;
}
DrawCommand TextCmd(std::string_view text, PixelRectF box) {
  DrawCommand d;
  d.op = DrawOp::Text;
  d.text = text;
  d.box = box;
  d.pixelSize = 8;
  return d;
}
// Adds the command together with its single piece. The index is taken before the piece is pushed,
// so it points at that piece, whose place is relative to the command's rectangle. The picture is
// only an address to compare and is never drawn from.
void AddImage(DrawList& l, std::string_view sprite, const void* pic, PixelRect r, Color tint = {}) {
  DrawCommand d;
  d.op = DrawOp::Image;
  d.dst = r;
  d.color = tint;
  d.sprite = sprite;
  d.picture = pic;
  d.firstPiece = static_cast<uint32_t>(l.pieces.size());
  d.pieceCount = 1;
  l.pieces.push_back({{0, 0, 4, 4}, {0, 0, r.w, r.h}});
  l.commands.push_back(d);
}

// Bars, a clipped canvas of 8 x 4 cells of 8 px with a few pictures on it, a label, unclipped.
const PixelRect kCanvas{8, 0, 80, 64};
// The order of commands is relied on by index below: 0 and 1 are the bars, 2 the clip, 3 the
// canvas fill, 4 to 35 the ground, 36 the player, 37 the label and 38 the unclip. The callback may
// insert commands at four points: before the ground, after it, after the player and after the
// label. What it inserts shifts the later indices.
DrawList Board(std::function<void(DrawList&, int step)> edit = nullptr) {
  DrawList l;
  auto at = [&](int step) {
    if (edit) edit(l, step);
  };
  l.commands.push_back(FillCmd({0, 0, 8, 64}, {0, 0, 0, 1}));
  l.commands.push_back(FillCmd({88, 0, 8, 64}, {0, 0, 0, 1}));
  l.commands.push_back(ClipCmd(kCanvas));
  l.commands.push_back(FillCmd(kCanvas, {0.1f, 0.1f, 0.2f, 1}));
  at(0);
  // Row by row, so cell (x, y) is command 4 + 8y + x at pixel (8 + 8x, 8 + 8y). Command 9, which
  // several tests change, is the cell at (48, 8).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) AddImage(l, "Ground", &kPic1, {8 + x * 8, 8 + y * 8, 8, 8});
  at(1);
  AddImage(l, "Player", &kPic2, {16, 16, 8, 8});
  at(2);
  l.commands.push_back(TextCmd("第1天", {40, 48, 24, 12}));
  at(3);
  l.commands.push_back(UnclipCmd());
  return l;
}

// Gives the first match, so "Ground" means the top left cell, and null when there is none. The
// pointer is lost once a command is inserted or erased.
DrawCommand* Find(DrawList& l, std::string_view sprite) {
  for (DrawCommand& c : l.commands)
    if (c.sprite == sprite) return &c;
  return nullptr;
}

// The first Next only stores the frame to compare with; its own answer, the whole window, is
// dropped.
DirtyRegion Compare(const DrawList& before, const DrawList& after) {
  FrameDiff diff;
  BoxInk ink;
  diff.Next(before, kW, kH, ink);
  return diff.Next(after, kW, kH, ink);
}

// Writes a region as text such as "[16,16 16x8]", place then size, so that a failed comparison is
// readable. A whole region is reported before its rectangles are looked at.
std::string Show(const DirtyRegion& r) {
  if (r.whole) return "whole";
  std::string s;
  // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "[" + text when optimising.
  for (const PixelRect& p : r.rects)
    s.append("[").append(std::to_string(p.x)).append(",").append(std::to_string(p.y)).append(" ")
        .append(std::to_string(p.w)).append("x").append(std::to_string(p.h)).append("]");
  return s.empty() ? "nothing" : s;
}

TEST(FrameDiff, EachChangeGivesThePixelsItTouches) {
  const std::string kOtherText = "第2天";
  struct Case {
    const char* name;
    std::function<void(DrawList&)> edit;  // on a finished board
    std::function<void(DrawList&, int)> build;  // while the board is built
    std::string expect;
  };
  // A moved command dirties its old and new place: the player going from x = 16 to 24 gives 16 x 8
  // pixels. Red at 0.999 is 254.7 of 255 and rounds to the same byte as 1. A player off the canvas
  // leaves only its old place. The canvas clip and fill reach 80 x 64 of a 96 x 64 window, 83
  // percent, and are expected to come back whole.
  const Case cases[] = {
      {"nothing changes", nullptr, nullptr, "nothing"},
      {"the player walks a cell right", [](DrawList& l) { Find(l, "Player")->dst.x += 8; }, nullptr,
       "[16,16 16x8]"},
      {"a tint changes by less than a byte", [](DrawList& l) { Find(l, "Player")->color.r = 0.999f; }, nullptr,
       "nothing"},
      {"a tint changes by a byte", [](DrawList& l) { Find(l, "Player")->color.a = 0.5f; }, nullptr,
       "[16,16 8x8]"},
      {"the same name draws another picture", [](DrawList& l) { Find(l, "Player")->picture = &kPic1; }, nullptr,
       "[16,16 8x8]"},
      {"another name for the same picture", [](DrawList& l) { Find(l, "Player")->sprite = "Hero"; }, nullptr,
       "[16,16 8x8]"},
      {"a ground cell drawn a second time, after the player", nullptr,
       [](DrawList& l, int step) {
         // Step 2 comes after the player, so this inserts a command late in the list without
         // touching the ones before it.
         if (step == 2) AddImage(l, "Ground", &kPic1, {8, 8, 8, 8});
       },
       "[8,8 8x8]"},
      {"a mark appears between ground and player", nullptr,
       [](DrawList& l, int step) {
         // Pushes the player, label and unclip one index back; they are unchanged and must not be
         // reported.
         if (step == 1) AddImage(l, "Mark", &kPic2, {48, 24, 8, 8});
       },
       "[48,24 8x8]"},
      {"a label changes", [&](DrawList& l) { l.commands[l.commands.size() - 2].text = kOtherText; }, nullptr,
       "[40,50 24x8]"},
      {"a label grows", [&](DrawList& l) { l.commands[l.commands.size() - 2].pixelSize = 10; }, nullptr,
       "[40,49 24x10]"},
      {"a picture's cut changes", [](DrawList& l) { l.pieces[Find(l, "Player")->firstPiece].src.x = 1; }, nullptr,
       "[16,16 8x8]"},
      {"the player leaves the canvas", [](DrawList& l) { Find(l, "Player")->dst.x = -30; }, nullptr,
       "[16,16 8x8]"},
      {"a clip narrows", [](DrawList& l) { l.commands[2].dst.w = 72; }, nullptr, "whole"},
      {"the canvas turns another colour", [](DrawList& l) { l.commands[3].color.g = 0.5f; }, nullptr, "whole"},
  };
  const DrawList before = Board();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawList after = Board(c.build);
    if (c.edit) c.edit(after);
    EXPECT_EQ(Show(Compare(before, after)), c.expect);
  }
}

// The commands a frame shares with the last one from its start: what a kept picture of the
// board may stand in for.
TEST(FrameDiff, TheSameStartEndsAtTheFirstChange) {
  const DrawList before = Board();
  // Constants with known values, which is why the lambdas below can use them without capturing.
  const size_t ground = 4, player = ground + 32, label = player + 1;
  struct Case {
    const char* name;
    std::function<void(DrawList&)> edit;
    size_t expect;
  };
  // The expected number is the index of the first command that differs. With the player erased,
  // its index holds the label, so the frames part there all the same.
  const Case cases[] = {
      {"nothing changes", nullptr, before.commands.size()},
      {"the player walks", [](DrawList& l) { Find(l, "Player")->dst.x += 8; }, player},
      {"a ground cell is tinted", [](DrawList& l) { l.commands[ground + 5].color.g = 0.5f; }, ground + 5},
      {"the label changes", [](DrawList& l) { l.commands[label].text = "第9天"; }, label},
      {"the player leaves", [](DrawList& l) { l.commands.erase(l.commands.begin() + player); }, player},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawList after = before;
    if (c.edit) c.edit(after);
    // A new one for each case, so that nothing learnt from the previous pair carries over.
    FrameDiff diff;
    BoxInk ink;
    diff.Next(before, kW, kH, ink);
    EXPECT_EQ(diff.SamePrefix(), 0u) << "a first frame shares nothing";
    diff.Next(after, kW, kH, ink);
    EXPECT_EQ(diff.SamePrefix(), c.expect);
  }
}

// What a compare learnt of a frame while it was the new one (from where the two frames parted)
// must not narrow the next compare, which may part earlier.
TEST(FrameDiff, AFrameIsSearchedFromWhereEachComparePartsWithIt) {
  const size_t ground = 4, label = ground + 32 + 1;
  BoxInk ink;
  FrameDiff diff;
  DrawList first = Board();
  diff.Next(first, kW, kH, ink);
  DrawList second = first;
  // These two frames part at command 37, near the end, so little of the second needs examining in
  // this compare.
  second.commands[label].text = "第2天";
  EXPECT_EQ(Show(diff.Next(second, kW, kH, ink)), "[40,50 24x8]");
  DrawList third = second;
  third.commands.erase(third.commands.begin() + ground + 5);  // a ground cell goes: the rest move up
  // The frames now part at command 9, long before 37. The remaining ground cells, the player and
  // the label are the same commands one index earlier, so only the erased cell's pixels may be
  // dirty.
  EXPECT_EQ(Show(diff.Next(third, kW, kH, ink)), "[48,8 8x8]");
  EXPECT_EQ(diff.SamePrefix(), ground + 5);
}

// A command equal to the one drawn before in all but one field, where the frames still start
// alike (compared in place with the kept frame) and after they parted (where a text's ink may be
// taken from the kept frame): the region holds it, over three frames, the third as the first.
TEST(FrameDiff, OneFieldOffIsAChangeWhereverTheFramesPart) {
  const size_t ground = 4, player = ground + 32, label = player + 1;
  // Chosen to be as long as the originals and to differ only at the very end, so comparing lengths
  // or beginnings is not enough to tell them apart.
  const std::string kSameName = "Ground", kOtherName = "Grounc", kOtherText = "第1夭";
  struct Case {
    const char* name;
    size_t at;  // the command changed
    std::function<void(DrawList&, DrawCommand&)> edit;
  };
  auto piece = [](DrawList& l, DrawCommand& c) -> DrawPiece& { return l.pieces[c.firstPiece]; };
  const Case cases[] = {
      {"moved", ground + 5, [](DrawList&, DrawCommand& c) { c.dst.x += 1; }},
      {"grown", ground + 5, [](DrawList&, DrawCommand& c) { c.dst.h -= 1; }},
      {"a colour byte off", ground + 5, [](DrawList&, DrawCommand& c) { c.color.b = 254 / 255.0f; }},
      {"see-through by a byte", ground + 5, [](DrawList&, DrawCommand& c) { c.color.a = 254 / 255.0f; }},
      {"another picture", ground + 5, [](DrawList&, DrawCommand& c) { c.picture = &kPic2; }},
      {"another path", ground + 5, [&](DrawList&, DrawCommand& c) { c.sprite = kOtherName; }},
      {"cut otherwise", ground + 5, [](DrawList&, DrawCommand& c) { c.slicing = Slicing::Nine; }},
      {"another slice border", ground + 5, [](DrawList&, DrawCommand& c) { c.sliceSrc = 1; }},
      {"another drawn border", ground + 5, [](DrawList&, DrawCommand& c) { c.sliceDst = 2; }},
      {"a piece's source", ground + 5, [&](DrawList& l, DrawCommand& c) { piece(l, c).src.y = 1; }},
      {"a piece's place", ground + 5, [&](DrawList& l, DrawCommand& c) { piece(l, c).dst.w = 4; }},
      {"a piece more",
       ground + 5,
       [](DrawList& l, DrawCommand& c) {
         // Copied by value, because the push_back below may move the vector. The copy goes to the
         // end so that the command's two pieces lie next to each other, as a start index and a
         // count require.
         const DrawPiece first = l.pieces[c.firstPiece];
         c.firstPiece = static_cast<uint32_t>(l.pieces.size());
         c.pieceCount = 2;
         l.pieces.push_back(first);
         l.pieces.push_back({{0, 0, 1, 1}, {0, 0, 1, 1}});
       }},
      {"a fill for the picture", ground + 5, [](DrawList&, DrawCommand& c) { c.op = DrawOp::Fill; }},
      {"a text's letters", label, [&](DrawList&, DrawCommand& c) { c.text = kOtherText; }},
      {"a text's box moved", label, [](DrawList&, DrawCommand& c) { c.box.x -= 1; }},
      {"a text's size", label, [](DrawList&, DrawCommand& c) { c.pixelSize = 9; }},
      {"a text in bold", label, [](DrawList&, DrawCommand& c) { c.bold = true; }},
      {"a text outlined", label, [](DrawList&, DrawCommand& c) { c.outline = true; }},
      {"a text aligned left", label, [](DrawList&, DrawCommand& c) { c.align = TextAlign::Left; }},
      {"a text's colour", label, [](DrawList&, DrawCommand& c) { c.color.r = 0.5f; }},
  };
  // Clipped to the lower half just for the command changed: a clip moved changes only it.
  auto clipped = [](DrawList l, size_t at, PixelRect clip) {
    // The later position is inserted first, so that `at` still names the command when the second
    // insert is made. The result is the special clip, the command, then the canvas clip again for
    // what follows.
    l.commands.insert(l.commands.begin() + static_cast<long>(at + 1), ClipCmd(kCanvas));
    l.commands.insert(l.commands.begin() + static_cast<long>(at), ClipCmd(clip));
    return l;
  };
  BoxInk ink;
  // In the second round the player stands 8 px off in the older frame, so the frames part at
  // command 36 at the latest. The label cases then come after the parting, while the ground cases
  // still come before it.
  for (const bool parted : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (parted ? ", after the frames part" : ", in the same start"));
      DrawList before = Board();
      before.commands[ground + 5].sprite = kSameName;  // the same path in another string: no change
      if (parted) Find(before, "Player")->dst.x += 8;
      DrawList after = Board();
      c.edit(after, after.commands[c.at]);
      FrameDiff diff;
      // Nothing has been compared yet, so the first frame is whole.
      ASSERT_TRUE(diff.Next(before, kW, kH, ink).whole);
      // Copied, because the next call to Next replaces the bounds. The edits change commands in
      // place, so index c.at means the same command in both lists.
      const std::vector<PixelRect> was = diff.Bounds();
      const DirtyRegion changed = diff.Next(after, kW, kH, ink);
      const std::vector<PixelRect> is = diff.Bounds();
      // Goes back to the first frame, which must mark the same command again with the frames in
      // the opposite roles.
      const DirtyRegion back = diff.Next(before, kW, kH, ink);
      for (const DirtyRegion* r : {&changed, &back}) {
        ASSERT_FALSE(r->whole);
        PixelRect covers{};
        for (const PixelRect& p : r->rects) covers = Union(covers, p);
        // Both the old and the new bounds must lie inside: the old pixels have to be cleared and
        // the new ones drawn. A rectangle is inside when cutting it to the cover leaves it as it
        // was.
        for (const PixelRect& b : {was[c.at], is[c.at]})
          EXPECT_EQ(Intersect(b, covers), b) << Show(*r);
      }
      // The earlier of the two changes counts: 9 for a ground case in both rounds, 37 for a label
      // case in the same start and 36 once the player has moved.
      EXPECT_EQ(diff.SamePrefix(), std::min(c.at, parted ? player : c.at));
    }
    SCOPED_TRACE(parted ? "a clip moved, after the frames part" : "a clip moved, in the same start");
    const DrawList base = Board();
    DrawList before = clipped(base, label, {8, 52, 80, 12});
    if (parted) Find(before, "Player")->dst.x += 8;
    FrameDiff diff;
    diff.Next(before, kW, kH, ink);
    // The label's ink runs from y = 50 to 58. Cut at 52 it is 6 px high and cut at 53 it is 5, so
    // the two together make 24 x 6 at (40, 52). In the parted round the player's two places are
    // added as a rectangle of their own.
    EXPECT_EQ(Show(diff.Next(clipped(base, label, {8, 53, 80, 11}), kW, kH, ink)),
              parted ? "[16,16 16x8][40,52 24x6]" : "[40,52 24x6]");
  }
}

// After each whole answer the same frame is given again and must give nothing, which shows that
// the whole frame was kept as the one to compare with.
TEST(FrameDiff, AFrameWithNothingToCompareIsWhole) {
  BoxInk ink;
  const DrawList board = Board();
  FrameDiff diff;
  EXPECT_TRUE(diff.Next(board, kW, kH, ink).whole) << "the first frame";
  EXPECT_TRUE(diff.Next(board, kW, kH, ink).Nothing());
  EXPECT_TRUE(diff.Next(board, kW, kH + 1, ink).whole) << "a resize";
  EXPECT_TRUE(diff.Next(board, kW, kH + 1, ink).Nothing());
  diff.Invalidate();
  EXPECT_TRUE(diff.Next(board, kW, kH + 1, ink).whole) << "after Invalidate";
  EXPECT_TRUE(diff.Next(board, kW, kH + 1, ink).Nothing());
}

// Pixels as the sequence of commands that reached them: any difference in what reached a
// pixel, or in which order, shows.
struct Raster {
  // One running hash for each window pixel, row by row.
  std::vector<uint64_t> px = std::vector<uint64_t>(kW * kH, 0);
  // What each kind of command draws from.
  static uint64_t Id(const DrawList& l, const DrawCommand& c) {
    // Takes in only red and alpha, which are the channels that vary in the random boards.
    uint64_t h = static_cast<uint64_t>(c.op) * 31 + ColorByte(c.color.r) * 7 + ColorByte(c.color.a);
    auto mix = [&](std::initializer_list<int> vs) {
      for (int v : vs) h = h * 1000003 + static_cast<uint64_t>(v);
    };
    // Text is placed by its box, so its rectangle is left out of the hash.
    if (c.op == DrawOp::Text) {
      mix({c.pixelSize, int(c.box.x), int(c.box.y), int(c.box.w), int(c.box.h)});
      h = h * 31 + std::hash<std::string_view>{}(c.text);
      return h;
    }
    mix({c.dst.x, c.dst.y, c.dst.w, c.dst.h});
    if (c.op == DrawOp::Image) {
      h = h * 31 + std::hash<std::string_view>{}(c.sprite);
      h = h * 31 + reinterpret_cast<uintptr_t>(c.picture);
      for (const DrawPiece& p : l.PiecesOf(c)) mix({p.src.x, p.src.y, p.dst.w});
    }
    return h;
  }
  // Draws the list inside `area` only, as a backend redraws a dirty rectangle.
  void Draw(const DrawList& l, PixelRect area, const std::vector<PixelRect>* bounds = nullptr) {
    BoxInk ink;
    PixelRect clip = area;
    for (size_t i = 0; i < l.commands.size(); ++i) {
      const DrawCommand& c = l.commands[i];
      // A clip replaces the one before it and does not nest, but it never reaches outside the area
      // being redrawn.
      if (c.op == DrawOp::Clip) clip = Intersect(c.dst, area);
      if (c.op == DrawOp::Unclip) clip = area;
      if (c.op == DrawOp::Clip || c.op == DrawOp::Unclip) continue;
      // Skips commands whose reported bounds miss the area. Bounds that were too small would skip
      // something visible and make the frames differ.
      if (bounds && !Overlaps((*bounds)[i], area)) continue;
      const PixelRect r = Intersect(c.op == DrawOp::Text ? ink.InkOf(c) : c.dst, clip);
      // An opaque fill hides what was below it, so it resets the pixel's history instead of adding
      // to it.
      const bool replaces = c.op == DrawOp::Fill && ColorByte(c.color.a) == 255;
      for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
          uint64_t& p = px[y * kW + x];
          // Multiplying before adding makes the result depend on order: the same two commands
          // swapped give a different value.
          p = replaces ? Id(l, c) : p * 0x100000001b3ull + Id(l, c);
        }
    }
  }
};

// Random boards and random edits of them: a frame drawn only in its dirty rectangles, over the
// last one, comes out as the frame drawn whole.
TEST(FrameDiff, RedrawingTheDirtyRectanglesGivesTheWholeFrame) {
  // A fixed seed, so a run repeats its boards and a failing round can be found again by its
  // number.
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::string sprites[] = {"A", "B", "C"};
  const std::string texts[] = {"一", "二"};
  auto randomCmd = [&](DrawList& l) {
    // Left and top start at -8 and sizes go up to 24, so some rectangles hang over the edges of
    // the window.
    PixelRect r{pick(kW + 8) - 8, pick(kH + 8) - 8, 1 + pick(24), 1 + pick(24)};
    switch (pick(3)) {
      case 0:
        l.commands.push_back(FillCmd(r, {pick(2) * 1.0f, 0, 0, pick(2) ? 1.0f : 0.5f}));
        break;
      case 1:
        AddImage(l, sprites[pick(3)], pick(2) ? &kPic1 : &kPic2, r);
        break;
      default:
        l.commands.push_back(TextCmd(texts[pick(2)], {float(r.x), float(r.y), float(r.w), float(r.h)}));
    }
  };
  auto randomList = [&]() {
    DrawList l;
    // An opaque fill over the whole window comes first, and edits never pick it. Redrawing a
    // rectangle therefore wipes what the last frame left there before anything is added.
    l.commands.push_back(FillCmd({0, 0, kW, kH}, {0, 0, 0, 1}));
    for (int n = 4 + pick(40); n > 0; --n) {
      if (pick(10) == 0) l.commands.push_back(pick(2) ? ClipCmd({pick(40), pick(30), 8 + pick(60), 8 + pick(40)}) : UnclipCmd());
      randomCmd(l);
    }
    l.commands.push_back(UnclipCmd());
    return l;
  };
  // One small change: a command moved, recoloured, dropped, added or two swapped.
  auto edit = [&](const DrawList& from) {
    DrawList l = from;
    // Leaves out the first command, the background, and the last, the unclip: with 6 commands it
    // gives 1 to 4.
    const size_t i = 1 + pick(static_cast<int>(l.commands.size()) - 2);
    DrawCommand& c = l.commands[i];
    switch (pick(5)) {
      // Moves the rectangle sideways and the text box up or down, so the one change does for a
      // command placed by either. On a clip it shifts what the following commands may reach.
      case 0: c.dst.x += pick(9) - 4, c.box.y += pick(5) - 2; break;
      case 1: c.color.r = 1 - c.color.r; break;
      case 2: l.commands.erase(l.commands.begin() + static_cast<long>(i)); break;
      case 3: {
        // Built in a separate list, because randomCmd can only append, while the new command has
        // to go in at a random place.
        DrawList extra = l;
        extra.commands.clear();
        randomCmd(extra);
        DrawCommand add = extra.commands.back();
        if (add.op == DrawOp::Image) {
          // The command's piece must live in the list it is inserted into, so its index is set to
          // where the piece is about to be pushed.
          add.firstPiece = static_cast<uint32_t>(l.pieces.size());
          l.pieces.push_back(extra.pieces.back());
        }
        l.commands.insert(l.commands.begin() + static_cast<long>(i), add);
        break;
      }
      default: std::swap(c, l.commands[1 + pick(static_cast<int>(l.commands.size()) - 2)]);
    }
    return l;
  };
  const PixelRect window{0, 0, kW, kH};
  BoxInk ink;
  int partial = 0;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    FrameDiff diff;
    DrawList frame = randomList();
    ASSERT_TRUE(diff.Next(frame, kW, kH, ink).whole);
    Raster screen;
    screen.Draw(frame, window);
    for (int step = 0; step < 4; ++step) {
      DrawList next = edit(frame);
      // At most 3 rectangles, and the whole window once they would cover more than a share of 0.6.
      // The tight limits force merging on these small boards.
      const DirtyRegion region = diff.Next(next, kW, kH, ink, {3, 0.6});
      Raster whole;
      whole.Draw(next, window);
      if (region.whole) {
        // A whole answer is redrawn in full, which also gives the next step a correct frame to
        // start from.
        screen = whole;
      } else {
        ++partial;
        ASSERT_LE(region.rects.size(), 3u);
        for (size_t a = 0; a < region.rects.size(); ++a) {
          const PixelRect& r = region.rects[a];
          // Rectangles must lie in the window, hold at least one pixel and not overlap, so that no
          // pixel is redrawn twice.
          ASSERT_EQ(Intersect(r, window), r);
          ASSERT_FALSE(Empty(r));
          for (size_t b = a + 1; b < region.rects.size(); ++b) ASSERT_FALSE(Overlaps(r, region.rects[b]));
          screen.Draw(next, r, &diff.Bounds());
        }
        // Compared only after the last rectangle is drawn. A pixel that changed outside them still
        // holds the old frame's value and fails here.
        ASSERT_EQ(screen.px, whole.px) << Show(region);
      }
      frame = next;
    }
  }
  // There are 800 edits in total. Without this check a diff that answered whole each time would
  // pass the test above.
  EXPECT_GT(partial, 200) << "most small edits draw only part of the frame";
}

TEST(FrameDiff, ScatteredChangesMergeIntoFewRectangles) {
  std::vector<PixelRect> spots;
  // Spreads 2 x 2 spots over the window: i = 3 gives x = 111 % 90 = 21 and y = 69 % 60 = 9. The
  // largest possible corner, (91, 61), is still inside 96 x 64.
  for (int i = 0; i < 40; ++i) spots.push_back({(i * 37) % 90, (i * 23) % 60, 2, 2});
  // With a share of 1.0 the area alone can't turn the answer into the whole window, so the merging
  // itself is seen.
  const DirtyRegion r = MergeDirty(spots, kW, kH, {4, 1.0});
  ASSERT_FALSE(r.whole);
  EXPECT_LE(r.rects.size(), 4u);
  for (const PixelRect& s : spots) {
    int64_t in = 0;
    for (const PixelRect& m : r.rects) in += int64_t(Intersect(s, m).w) * Intersect(s, m).h;
    // A spot has 4 pixels. Fewer would mean that some were lost, more that two merged rectangles
    // overlap on it.
    EXPECT_EQ(in, 4) << "every changed pixel is kept, once";
  }
  EXPECT_TRUE(MergeDirty(spots, kW, kH, {4, 0.3}).whole) << "merged they cover most of the window";
  // 80 x 60 is 4800 of 6144 pixels, 78 percent, which is too much for the default limits.
  EXPECT_TRUE(MergeDirty({{0, 0, 80, 60}}, kW, kH).whole);
  EXPECT_TRUE(MergeDirty({}, kW, kH).Nothing());
  // The first rectangle ends at -1, left of and above the window, and the second has no width.
  EXPECT_TRUE(MergeDirty({{-5, -5, 4, 4}, {0, 0, 0, 9}}, kW, kH).Nothing()) << "off the window or empty";
}

}  // namespace
}  // namespace fc
