/*
 * Turns one frame of the scene into a flat list of draw commands in paint order; nothing is
 * painted here. BuildDrawList empties the list and runs a Builder, which appends the bars round
 * the canvas, a clip, the world items by sorting order, the widgets and an unclip. Positions pass
 * from world or canvas units to whole screen pixels through the layout before a command is made. A
 * picture command does not hold its pieces: it names a range in the list's shared piece array, so
 * commands and pieces have to be appended together.
 */
#include "platform/render/draw_list.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/tilemap/tilemap.h"
#include "platform/ui/ui.h"

namespace fc {

namespace {

// Cap width, in sprite pixels, of the slider track's left and right ends.
constexpr int kSliderTrackCap = 8;
// Held as strings because Blit and BlitThreeSlice take a std::string reference; plain literals
// would build a temporary at each call.
const std::string kSliderTrack = "UI/SliderTrack";
const std::string kSliderKnob = "UI/SliderKnob";
const std::string kToggleOn = "UI/ToggleOn";
const std::string kToggleOff = "UI/ToggleOff";

// Alpha is multiplied like the colours, so tints stack: two half-transparent factors leave a
// quarter.
Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// Halves go up on both sides of zero (2.5 gives 3, -2.5 gives -2), so a shape moved by whole
// pixels rounds the same way wherever it stands, even past the screen's left or top edge.
int Round(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

// The sprite an object shows now and how it is tinted.
const std::string* LookOf(const SpriteRenderer& sr, const Animator* an, Color* tint) {
  *tint = sr.color;
  // Only an animator can flash, so without one the plain colour stands.
  if (!an) return &sr.sprite;
  // Counts in blocks of kFlashPeriod from the end of the flash: the last block (flashLeft from 1
  // to kFlashPeriod) is tinted, the one before it is not, and so on back. The tint multiplies the
  // sprite's own colour rather than replacing it.
  if (an->flashLeft > 0 && ((an->flashLeft - 1) / kFlashPeriod) % 2 == 0) *tint = Mul(*tint, kFlashTint);
  return &sr.sprite;
}

// One thing to draw on the board. The pointers borrow strings and labels from the components and
// tile maps, so an item is good only while the scene stays unchanged, which holds within one
// Build. For a label, `sprite` points at its text and is not looked up as a picture.
struct WorldItem {
  int order;
  const std::string* sprite;
  Vec2 centre;  // world units
  Vec2 size;
  Color tint;
  const WorldText* text = nullptr;  // a label in place of the picture
  bool solid = false;               // a plain box of `tint` in place of the picture
};

// Serves a single BuildDrawList call: it keeps references to the layout, the pictures and the
// list, so it must not outlive them. It only appends to the list.
class Builder {
 public:
  Builder(const ScreenLayout& layout, PictureSource& pictures, DrawList& out)
      : layout_(layout), pictures_(pictures), out_(out), toScreen_(layout.Placement()) {}

  void Build(Engine& engine);

 private:
  std::vector<WorldItem> CollectWorld(Engine& engine);
  void DrawWidget(Engine& engine, GameObject& obj);
  // The pieces of one widget, in the order they are drawn over each other.
  void WidgetImage(const fc::Image& img, const PixelRect& dst, Color mod);
  void WidgetControl(Selectable* sel, const PixelRect& dst, Color mod);
  void FocusRing(const PixelRect& dst);
  void WidgetText(const Text& tx, const ui::Rect& r);
  void WorldLabel(const WorldText& t, Vec2 centre, Vec2 size);
  void Fill(const PixelRect& dst, Color c);
  void Image(const std::string& sprite, const PictureFacts& f, const PixelRect& dst, Color tint, Slicing slicing,
             int sliceSrc, int sliceDst, const DrawPiece* pieces, int n);
  void Blit(const std::string& sprite, const PixelRect& dst, Color tint);
  void BlitSliced(const std::string& sprite, const PixelRect& dst, int border, Color tint);
  void BlitThreeSlice(const std::string& sprite, const PixelRect& dst, int cap, Color tint);
  void Placeholder(const PixelRect& dst, Color tint) {
    Fill(dst, {kPlaceholderColor.r, kPlaceholderColor.g, kPlaceholderColor.b, tint.a});
  }
  PixelRect CanvasRect(Vec2 centre, Vec2 size) const;
  PixelRect WorldRect(Vec2 centre, Vec2 size) const;  // world units

  const ScreenLayout& layout_;
  PictureSource& pictures_;
  DrawList& out_;
  const ScreenLayout::WorldPlacement toScreen_;  // worked out once a frame, not per corner
};

// Canvas y grows upwards and screen y downwards, so the top left corner is the one with half the
// height added. With edges at 10.4 and 20.6 the result starts at 10 and is 11 wide, and a
// neighbour starting at 20.6 begins at 21, exactly where this one ends.
PixelRect Builder::CanvasRect(Vec2 c, Vec2 size) const {
  // Edges are rounded, not sizes, so neighbouring cells meet without seams or overlaps.
  Vec2 tl = layout_.CanvasToScreen({c.x - size.x / 2, c.y + size.y / 2});
  Vec2 br = layout_.CanvasToScreen({c.x + size.x / 2, c.y - size.y / 2});
  int x0 = Round(tl.x), y0 = Round(tl.y), x1 = Round(br.x), y1 = Round(br.y);
  return {x0, y0, x1 - x0, y1 - y0};
}

// CanvasRect's method for world units: the same flip of y and the same rounding of edges, so
// adjoining tiles share their border pixel line.
PixelRect Builder::WorldRect(Vec2 c, Vec2 size) const {
  Vec2 tl = toScreen_({c.x - size.x / 2, c.y + size.y / 2});
  Vec2 br = toScreen_({c.x + size.x / 2, c.y - size.y / 2});
  int x0 = Round(tl.x), y0 = Round(tl.y), x1 = Round(br.x), y1 = Round(br.y);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Empty, negative or invisible boxes add no command, so callers such as Build can pass bars of no
// width without checking.
void Builder::Fill(const PixelRect& dst, Color c) {
  if (dst.w <= 0 || dst.h <= 0 || c.a <= 0) return;
  DrawCommand& cmd = out_.commands.emplace_back();
  cmd.op = DrawOp::Fill;
  cmd.dst = dst;
  cmd.color = c;
}

// Adds the command and copies its `n` pieces to the end of the shared array. Piece destinations
// are relative to the corner of `dst`, not to the screen. Callers have already turned away empty
// or invisible boxes.
void Builder::Image(const std::string& sprite, const PictureFacts& f, const PixelRect& dst, Color tint,
                    Slicing slicing, int sliceSrc, int sliceDst, const DrawPiece* pieces, int n) {
  DrawCommand& cmd = out_.commands.emplace_back();
  cmd.op = DrawOp::Image;
  cmd.dst = dst;
  cmd.color = tint;
  cmd.sprite = sprite;
  cmd.slicing = slicing;
  cmd.sliceSrc = sliceSrc;
  cmd.sliceDst = sliceDst;
  cmd.picture = f.picture;
  // Has to be read before the insert below, while the array's size is still the index of this
  // command's first piece.
  cmd.firstPiece = static_cast<uint32_t>(out_.pieces.size());
  cmd.pieceCount = static_cast<uint32_t>(n);
  out_.pieces.insert(out_.pieces.end(), pieces, pieces + n);
}

void Builder::Blit(const std::string& sprite, const PixelRect& dst, Color tint) {
  if (dst.w <= 0 || dst.h <= 0 || tint.a <= 0) return;
  const PictureFacts* f = pictures_.Find(sprite);
  // An unknown picture shows as a box in the placeholder colour, which takes only its alpha from
  // the tint, so a faded sprite has a faded placeholder.
  if (!f) return Placeholder(dst, tint);
  DrawPiece whole{{0, 0, f->width, f->height}, {0, 0, dst.w, dst.h}};
  Image(sprite, *f, dst, tint, Slicing::Whole, 0, 0, &whole, 1);
}

void Builder::BlitSliced(const std::string& sprite, const PixelRect& dst, int border, Color tint) {
  if (dst.w <= 0 || dst.h <= 0 || tint.a <= 0) return;
  const PictureFacts* f = pictures_.Find(sprite);
  if (!f) return Placeholder(dst, tint);
  const int w = f->width, h = f->height;
  // At most half the picture's shorter side, so opposite corners cannot overlap: a 20 by 12
  // picture with border 8 is cut at 6, which leaves its middle row no height.
  int b = std::clamp(border, 0, std::min(w, h) / 2);
  // The border's width on the screen, held to half the shorter side of `dst` for the same reason:
  // in a box 50 by 30 it is at most 15.
  int d = std::min(Round(b * kArtScale * layout_.Scale()), std::min(dst.w, dst.h) / 2);
  // With no border left on either side there are no corners to keep, so the whole picture is
  // stretched.
  if (b == 0 || d == 0) return Blit(sprite, dst, tint);
  // The cut lines of the columns and rows: a picture 32 wide with border 8 is cut at 0, 8, 24 and
  // 32. Corners go from b to d pixels, and the middle takes up the rest of the stretch.
  const int sx[4] = {0, b, w - b, w}, sy[4] = {0, b, h - b, h};
  const int dx[4] = {0, d, dst.w - d, dst.w}, dy[4] = {0, d, dst.h - d, dst.h};
  DrawPiece pieces[9];
  int n = 0;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      DrawPiece p{{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]},
                  {dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]}};
      // Middle strips vanish when the borders use up a side; those pieces are left out, so `n` may
      // be less than 9.
      if (p.src.w > 0 && p.src.h > 0 && p.dst.w > 0 && p.dst.h > 0) pieces[n++] = p;
    }
  Image(sprite, *f, dst, tint, Slicing::Nine, b, d, pieces, n);
}

void Builder::BlitThreeSlice(const std::string& sprite, const PixelRect& dst, int cap, Color tint) {
  if (dst.w <= 0 || dst.h <= 0 || tint.a <= 0) return;
  const PictureFacts* f = pictures_.Find(sprite);
  if (!f) return Placeholder(dst, tint);
  const int w = f->width, h = f->height;
  int c = std::clamp(cap, 0, w / 2);
  // The ends keep the art's proportions at the widget's height.
  int d = std::min(Round(static_cast<float>(c) * dst.h / h), dst.w / 2);
  // The end width follows the height: a cap of 8 in a picture 16 high, drawn 40 high, becomes 20
  // wide, but never more than half of `dst`.
  const int sx[4] = {0, c, w - c, w};
  const int dx[4] = {0, d, dst.w - d, dst.w};
  DrawPiece pieces[3];
  int n = 0;
  for (int col = 0; col < 3; ++col) {
    DrawPiece p{{sx[col], 0, sx[col + 1] - sx[col], h}, {dx[col], 0, dx[col + 1] - dx[col], dst.h}};
    // With a cap of 0 both ends drop out here and the middle piece alone spans the box, so no
    // separate fallback to Blit is needed.
    if (p.src.w > 0 && p.dst.w > 0) pieces[n++] = p;
  }
  Image(sprite, *f, dst, tint, Slicing::Three, c, d, pieces, n);
}

// One object can give a sprite, a label and tiles, added in that order; the sort at the end puts
// them among the other objects' items.
std::vector<WorldItem> Builder::CollectWorld(Engine& engine) {
  std::vector<WorldItem> items;
  engine.scenes.ForEachObject([&](GameObject& o) {
    if (o.destroyPending()) return;
    // One look at the components finds all four kinds; the walks up the parents come only for
    // an object that draws on the board, most are widgets.
    SpriteRenderer* sr = nullptr;
    Animator* an = nullptr;
    WorldText* wt = nullptr;
    Tilemap* tm = nullptr;
    for (const auto& c : o.components()) {
      // The first component of each kind wins; later ones of the same kind are not drawn.
      if (!sr) sr = c->As<SpriteRenderer>();
      if (!an) an = c->As<Animator>();
      if (!wt) wt = c->As<WorldText>();
      if (!tm) tm = c->As<Tilemap>();
    }
    const bool drawsSprite = sr && sr->enabled && sr->visible;
    const bool drawsText = wt && wt->enabled && !wt->text.empty() && ColorByte(wt->color.a) > 0;
    const bool drawsTiles = tm && tm->enabled;
    if (!drawsSprite && !drawsText && !drawsTiles) return;
    if (!o.activeInHierarchy() || ui::IsUiObject(o)) return;
    Vec3 p = o.transform.position();
    if (drawsSprite) {
      Color tint;
      const std::string* sprite = LookOf(*sr, an, &tint);
      // A solid box needs no picture, so it is kept even when its sprite name is empty; an
      // ordinary sprite without a name is skipped.
      if (sr->solid) items.push_back({sr->sortingOrder, sprite, p.xy(), sr->size, tint, nullptr, true});
      else if (!sprite->empty()) items.push_back({sr->sortingOrder, sprite, p.xy(), sr->size, tint});
    }
    if (drawsText) items.push_back({wt->sortingOrder, &wt->text, p.xy(), wt->size, wt->color, wt, false});
    if (drawsTiles) {
      // Each tile with a sprite becomes its own one-unit item, placed by adding the cell to the
      // object's position.
      for (const auto& [cell, entry] : tm->cells())
        if (!entry.second.sprite.empty())
          items.push_back({tm->sortingOrder,
                           &entry.second.sprite,
                           {p.x + static_cast<float>(cell.x), p.y + static_cast<float>(cell.y)},
                           {1, 1},
                           tm->color});
    }
  });
  // Stable, so items of equal order keep the order they were collected in and do not swap from
  // frame to frame.
  std::stable_sort(items.begin(), items.end(),
                   [](const WorldItem& a, const WorldItem& b) { return a.order < b.order; });
  return items;
}

void Builder::WorldLabel(const WorldText& t, Vec2 centre, Vec2 size) {
  // World units; the font size is in canvas units of a 128-unit cell, so it grows with the board.
  const PixelRect r = WorldRect(centre, size);
  // With 128 units and 64 pixels to a cell this is 0.5, so a font size of 40 comes out at 20
  // pixels.
  const float pixelsPerUnit = layout_.CellPixels() / ScreenLayout::kUnitsPerCell;
  DrawCommand& cmd = out_.commands.emplace_back();
  cmd.op = DrawOp::Text;
  cmd.text = t.text;
  cmd.box = {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
  cmd.color = t.color;
  cmd.pixelSize = std::max(1, Round(t.fontSize * pixelsPerUnit));
  cmd.bold = t.bold;
  cmd.outline = t.outline;
  cmd.align = TextAlign::Center;
}

// Works out one shade for the widget from its state, then layers picture, control, focus ring and
// text, each over the last.
void Builder::DrawWidget(Engine& engine, GameObject& obj) {
  ui::Rect r = ui::RectOf(obj);
  PixelRect dst = CanvasRect(r.centre, r.size);
  Color mod{};
  auto* sel = obj.GetComponent<Selectable>();
  // The pressed look stays while clickFrames is above zero, even once `pressed` is off. The shades
  // multiply, so a widget both pressed and disabled gets both.
  if (auto* b = sel ? sel->As<Button>() : nullptr; b && (b->pressed || b->clickFrames > 0))
    mod = Mul(mod, {kPressedShade, kPressedShade, kPressedShade, 1});
  if (sel && !sel->interactable) mod = Mul(mod, kDisabledTint);
  // A disabled button's icon greys with its frame.
  if (const Transform* up = obj.transform.parent(); !sel && up)
    if (auto* owner = up->gameObject()->GetComponent<Selectable>(); owner && !owner->interactable)
      mod = Mul(mod, kDisabledTint);

  if (auto* img = obj.GetComponent<fc::Image>(); img && img->enabled) WidgetImage(*img, dst, mod);
  WidgetControl(sel, dst, mod);
  if (sel && engine.input.focusedWidgetId == obj.id()) FocusRing(dst);
  // The text gets no `mod`, so it keeps its own colour on a pressed or disabled widget. It takes
  // the canvas rectangle `r`, not the rounded `dst`.
  if (auto* tx = obj.GetComponent<Text>(); tx && tx->enabled && !tx->text.empty()) WidgetText(*tx, r);
}

void Builder::WidgetImage(const fc::Image& img, const PixelRect& dst, Color mod) {
  Color c = Mul(img.color, mod);
  // The cases are tried in order: no sprite means a plain box of colour, and `sliced` wins over
  // `preserveAspect` when both are set.
  if (img.sprite.empty()) {
    Fill(dst, c);
  } else if (img.sliced) {
    BlitSliced(img.sprite, dst, img.border, c);
  } else if (img.preserveAspect) {
    PixelRect fit = dst;
    // If the picture is unknown, `fit` stays the full widget and Blit puts the placeholder there.
    if (const PictureFacts* f = pictures_.Find(img.sprite); f && f->width > 0 && f->height > 0) {
      // The smaller ratio makes the whole picture fit: 100 by 50 in a 200 by 200 box scales by 2
      // to 200 by 100, then moves down 50 to sit in the middle.
      float s = std::min(static_cast<float>(dst.w) / f->width, static_cast<float>(dst.h) / f->height);
      fit.w = Round(f->width * s);
      fit.h = Round(f->height * s);
      fit.x = dst.x + (dst.w - fit.w) / 2;
      fit.y = dst.y + (dst.h - fit.h) / 2;
    }
    Blit(img.sprite, fit, c);
  } else {
    Blit(img.sprite, dst, c);
  }
}

// A slider's track and knob, a toggle's box.
void Builder::WidgetControl(Selectable* sel, const PixelRect& dst, Color mod) {
  if (auto* sl = sel ? sel->As<Slider>() : nullptr; sl && sl->enabled) {
    BlitThreeSlice(kSliderTrack, dst, kSliderTrackCap, mod);
    float span = sl->maxValue - sl->minValue;
    // An empty or reversed range would divide by zero or run backwards, so the knob then rests at
    // the left end. Values outside the range stop at the ends.
    float t = span > 0 ? std::clamp((sl->value() - sl->minValue) / span, 0.0f, 1.0f) : 0.0f;
    int side = dst.h;
    // The knob's centre, not its edge, runs the length of the track, so it hangs over by half its
    // side at both ends: a track at x 100, 200 wide and 20 high, has its knob at 90 to 290.
    PixelRect knob{Round(dst.x + t * dst.w - side / 2.0f), dst.y, side, side};
    Blit(kSliderKnob, knob, mod);
  }
  if (auto* tg = sel ? sel->As<Toggle>() : nullptr; tg && tg->enabled) {
    int side = std::min(dst.w, dst.h);
    // The largest square that fits, centred, so the picture is not stretched in a wide widget.
    PixelRect box{dst.x + (dst.w - side) / 2, dst.y + (dst.h - side) / 2, side, side};
    Blit(tg->isOn() ? kToggleOn : kToggleOff, box, mod);
  }
}

// The keyboard's focus: a ring just outside the widget.
void Builder::FocusRing(const PixelRect& dst) {
  // Thickness and gap follow the scale but keep a least size, so the ring stays visible on a small
  // screen. At scale 0.5 they are 4 and 3, and the ring reaches 7 pixels beyond the widget on each
  // side.
  const int t = std::max(2, Round(8 * layout_.Scale())), g = std::max(1, Round(6 * layout_.Scale()));
  PixelRect o{dst.x - g - t, dst.y - g - t, dst.w + 2 * (g + t), dst.h + 2 * (g + t)};
  Fill({o.x, o.y, o.w, t}, kFocusRing);
  Fill({o.x, o.y + o.h - t, o.w, t}, kFocusRing);
  Fill({o.x, o.y, t, o.h}, kFocusRing);
  Fill({o.x + o.w - t, o.y, t, o.h}, kFocusRing);
}

void Builder::WidgetText(const Text& tx, const ui::Rect& r) {
  const int pixelSize = std::max(1, Round(tx.fontSize * layout_.Scale()));
  if (ColorByte(tx.color.a) == 0) return;
  // The text box stays in fractions of a pixel, unlike WorldLabel's, which comes from a rounded
  // rectangle.
  Vec2 tl = layout_.CanvasToScreen({r.centre.x - r.size.x / 2, r.centre.y + r.size.y / 2});
  DrawCommand& cmd = out_.commands.emplace_back();
  cmd.op = DrawOp::Text;
  cmd.text = tx.text;
  cmd.box = {tl.x, tl.y, r.size.x * layout_.Scale(), r.size.y * layout_.Scale()};
  cmd.color = tx.color;
  cmd.pixelSize = pixelSize;
  cmd.bold = tx.bold;
  cmd.outline = tx.outline;
  cmd.align = tx.align == Text::Align::Left    ? TextAlign::Left
              : tx.align == Text::Align::Right ? TextAlign::Right
                                               : TextAlign::Center;
}

void Builder::Build(Engine& engine) {
  PixelRect canvas = CanvasRect({0, 0}, layout_.CanvasSize());
  // Only the bars are filled: the canvas is painted over in full just below.
  Fill({0, 0, layout_.width, canvas.y}, kBarColor);
  // The top and bottom bars take the full width and the side bars only the canvas height, so the
  // four do not overlap.
  Fill({0, canvas.y + canvas.h, layout_.width, layout_.height - canvas.y - canvas.h}, kBarColor);
  Fill({0, canvas.y, canvas.x, canvas.h}, kBarColor);
  Fill({canvas.x + canvas.w, canvas.y, layout_.width - canvas.x - canvas.w, canvas.h}, kBarColor);
  // Nothing spills into the bars.
  DrawCommand& clip = out_.commands.emplace_back();
  clip.op = DrawOp::Clip;
  clip.dst = canvas;

  std::vector<WorldItem> items = CollectWorld(engine);
  // A background picture that hides the whole canvas is the canvas colour's stand-in.
  bool covered = false;
  // Only the first item, the lowest in order, can stand in for the canvas colour; a label or plain
  // box there does not count.
  if (!items.empty() && !items.front().text && !items.front().solid) {
    const WorldItem& b = items.front();
    PixelRect r = WorldRect(b.centre, b.size);
    const PictureFacts* f = pictures_.Find(*b.sprite);
    // All must hold: an opaque picture, a tint of full alpha and a rectangle reaching every canvas
    // edge. Otherwise old pixels could show through where the canvas fill was left out.
    covered = f && f->opaque && ColorByte(b.tint.a) == 255 && r.x <= canvas.x && r.y <= canvas.y &&
              r.x + r.w >= canvas.x + canvas.w && r.y + r.h >= canvas.y + canvas.h;
    if (covered) Blit(*b.sprite, r, b.tint);
  }
  if (!covered) Fill(canvas, kCanvasColor);
  // Starts at 1 when the background was drawn above, so it is not drawn twice.
  for (size_t i = covered ? 1 : 0; i < items.size(); ++i) {
    const WorldItem& it = items[i];
    PixelRect dst = WorldRect(it.centre, it.size);
    // Skips items wholly off the screen; those that reach only into the bars are left to the clip.
    if (dst.x >= layout_.width || dst.y >= layout_.height || dst.x + dst.w <= 0 || dst.y + dst.h <= 0) continue;
    if (it.text) {
      WorldLabel(*it.text, it.centre, it.size);
    } else if (it.solid) {
      if (dst.w > 0 && dst.h > 0 && ColorByte(it.tint.a) > 0) Fill(dst, it.tint);
    } else {
      Blit(*it.sprite, dst, it.tint);
    }
  }
  // The count of commands so far, which is the index of the first widget command; bars, clip and
  // canvas colour fall before it.
  out_.boardEnd = static_cast<uint32_t>(out_.commands.size());
  for (GameObject* o : ui::DrawOrder())
    if (o->activeInHierarchy()) DrawWidget(engine, *o);
  // Closes the clip opened before the board, so widgets are kept inside the canvas too.
  out_.commands.emplace_back().op = DrawOp::Unclip;
}

}  // namespace

// The list must be emptied first: Builder only appends, and last frame's commands would otherwise
// stay in front.
void BuildDrawList(Engine& engine, const ScreenLayout& layout, PictureSource& pictures, DrawList& out) {
  out.Clear();
  Builder(layout, pictures, out).Build(engine);
}

}  // namespace fc
