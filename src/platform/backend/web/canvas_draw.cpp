#include "platform/backend/web/canvas_draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/backend/web/js_calls.h"
#include "platform/engine.h"
#include "platform/resources/resources.h"
#include "platform/scene/game_object.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/tilemap/tilemap.h"
#include "platform/ui/ui.h"

namespace fc::web {

namespace {

// The native drawer's look, value for value.
constexpr float kArtScale = 4;  // canvas units per sprite pixel
constexpr Color kBarColor{8 / 255.0f, 8 / 255.0f, 12 / 255.0f, 1};
constexpr Color kCanvasColor{22 / 255.0f, 24 / 255.0f, 32 / 255.0f, 1};
constexpr Color kPlaceholderColor{118 / 255.0f, 118 / 255.0f, 112 / 255.0f, 1};
constexpr int kFlashPeriod = 3;
constexpr Color kFlashTint{1.0f, 0.28f, 0.28f, 1.0f};
constexpr float kPressedShade = 0.72f;
constexpr Color kDisabledTint{0.5f, 0.5f, 0.52f, 0.8f};
constexpr Color kFocusRing{1.0f, 0.92f, 0.55f, 1.0f};
constexpr int kSliderTrackCap = 8;
const std::string kSliderTrack = "UI/SliderTrack";
const std::string kSliderKnob = "UI/SliderKnob";
const std::string kToggleOn = "UI/ToggleOn";
const std::string kToggleOff = "UI/ToggleOff";

int Byte(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
int Round(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

const std::string* LookOf(const SpriteRenderer& sr, const Animator* an, Color* tint) {
  *tint = sr.color;
  if (!an) return &sr.sprite;
  if (an->flashLeft > 0 && ((an->flashLeft - 1) / kFlashPeriod) % 2 == 0) *tint = Mul(*tint, kFlashTint);
  if (!an->deadSprite.empty() && an->HasInteger("Hp") && an->GetInteger("Hp") == 0) return &an->deadSprite;
  return &sr.sprite;
}

struct WorldItem {
  int order;
  const std::string* sprite;
  Vec2 centre, size;
  Color tint;
};

}  // namespace

CanvasDrawer::Rect CanvasDrawer::CanvasRect(Vec2 c, Vec2 size) const {
  // Edges are rounded, not sizes, so neighbouring cells meet without seams or overlaps.
  Vec2 tl = layout_.CanvasToScreen({c.x - size.x / 2, c.y + size.y / 2});
  Vec2 br = layout_.CanvasToScreen({c.x + size.x / 2, c.y - size.y / 2});
  int x0 = Round(tl.x), y0 = Round(tl.y), x1 = Round(br.x), y1 = Round(br.y);
  return {x0, y0, x1 - x0, y1 - y0};
}

const CanvasDrawer::Picture* CanvasDrawer::Find(Engine& engine, const std::string& sprite) {
  auto [it, fresh] = pictures_.try_emplace(sprite);
  if (fresh) {
    if (auto s = engine.resources.Get<Sprite>(sprite)) {
      int size[2] = {0, 0};
      it->second.id = fc_web_picture(s->file.string().c_str(), size);
      it->second.w = size[0];
      it->second.h = size[1];
    }
    if (it->second.id < 0)
      engine.resources.ReportOnce("draw:" + sprite,
                                  "farcorner: no picture for sprite \"" + sprite + "\"; a grey box stands in for it");
  }
  return it->second.id >= 0 ? &it->second : nullptr;
}

void CanvasDrawer::Fill(const Rect& d, Color c) {
  if (d.w <= 0 || d.h <= 0 || c.a <= 0) return;
  fc_web_fill(d.x, d.y, d.w, d.h, c.r, c.g, c.b, std::min(1.0f, c.a));
}

void CanvasDrawer::Placeholder(const Rect& dst, Color tint) {
  Fill(dst, {kPlaceholderColor.r, kPlaceholderColor.g, kPlaceholderColor.b, tint.a});
}

void CanvasDrawer::Piece(const Picture& p, const Rect& s, const Rect& d, Color tint) {
  if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) return;
  fc_web_blit(p.id, s.x, s.y, s.w, s.h, d.x, d.y, d.w, d.h, Byte(tint.r), Byte(tint.g), Byte(tint.b),
              Byte(tint.a) / 255.0);
}

void CanvasDrawer::Blit(Engine& engine, const std::string& sprite, const Rect& dst, Color tint) {
  if (dst.w <= 0 || dst.h <= 0 || tint.a <= 0) return;
  const Picture* p = Find(engine, sprite);
  if (!p) return Placeholder(dst, tint);
  Piece(*p, {0, 0, p->w, p->h}, dst, tint);
}

void CanvasDrawer::BlitSliced(Engine& engine, const std::string& sprite, const Rect& dst, int border, Color tint) {
  if (dst.w <= 0 || dst.h <= 0 || tint.a <= 0) return;
  const Picture* p = Find(engine, sprite);
  if (!p) return Placeholder(dst, tint);
  int b = std::clamp(border, 0, std::min(p->w, p->h) / 2);
  int d = std::min(Round(b * kArtScale * layout_.Scale()), std::min(dst.w, dst.h) / 2);
  if (b == 0 || d == 0) return Blit(engine, sprite, dst, tint);
  const int sx[4] = {0, b, p->w - b, p->w}, sy[4] = {0, b, p->h - b, p->h};
  const int dx[4] = {0, d, dst.w - d, dst.w}, dy[4] = {0, d, dst.h - d, dst.h};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      Piece(*p, {sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]},
            {dst.x + dx[col], dst.y + dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]}, tint);
}

void CanvasDrawer::BlitThreeSlice(Engine& engine, const std::string& sprite, const Rect& dst, int cap, Color tint) {
  if (dst.w <= 0 || dst.h <= 0 || tint.a <= 0) return;
  const Picture* p = Find(engine, sprite);
  if (!p) return Placeholder(dst, tint);
  int c = std::clamp(cap, 0, p->w / 2);
  // The ends keep the art's proportions at the widget's height.
  int d = std::min(Round(static_cast<float>(c) * dst.h / p->h), dst.w / 2);
  const int sx[4] = {0, c, p->w - c, p->w};
  const int dx[4] = {0, d, dst.w - d, dst.w};
  for (int col = 0; col < 3; ++col)
    Piece(*p, {sx[col], 0, sx[col + 1] - sx[col], p->h}, {dst.x + dx[col], dst.y, dx[col + 1] - dx[col], dst.h},
          tint);
}

void CanvasDrawer::DrawWidget(Engine& engine, GameObject& obj) {
  ui::Rect r = ui::RectOf(obj);
  Rect dst = CanvasRect(r.centre, r.size);
  Color mod{};
  auto* sel = obj.GetComponent<Selectable>();
  if (auto* b = dynamic_cast<Button*>(sel); b && (b->pressed || b->clickFrames > 0))
    mod = Mul(mod, {kPressedShade, kPressedShade, kPressedShade, 1});
  if (sel && !sel->interactable) mod = Mul(mod, kDisabledTint);

  if (auto* img = obj.GetComponent<Image>(); img && img->enabled) {
    Color c = Mul(img->color, mod);
    if (img->sprite.empty()) {
      Fill(dst, c);
    } else if (img->sliced) {
      BlitSliced(engine, img->sprite, dst, img->border, c);
    } else if (img->preserveAspect) {
      Rect fit = dst;
      if (const Picture* p = Find(engine, img->sprite); p && p->w > 0 && p->h > 0) {
        float s = std::min(static_cast<float>(dst.w) / p->w, static_cast<float>(dst.h) / p->h);
        fit.w = Round(p->w * s);
        fit.h = Round(p->h * s);
        fit.x = dst.x + (dst.w - fit.w) / 2;
        fit.y = dst.y + (dst.h - fit.h) / 2;
      }
      Blit(engine, img->sprite, fit, c);
    } else {
      Blit(engine, img->sprite, dst, c);
    }
  }
  if (auto* sl = dynamic_cast<Slider*>(sel); sl && sl->enabled) {
    BlitThreeSlice(engine, kSliderTrack, dst, kSliderTrackCap, mod);
    float span = sl->maxValue - sl->minValue;
    float t = span > 0 ? std::clamp((sl->value() - sl->minValue) / span, 0.0f, 1.0f) : 0.0f;
    int side = dst.h;
    Blit(engine, kSliderKnob, {Round(dst.x + t * dst.w - side / 2.0f), dst.y, side, side}, mod);
  }
  if (auto* tg = dynamic_cast<Toggle*>(sel); tg && tg->enabled) {
    int side = std::min(dst.w, dst.h);
    Blit(engine, tg->isOn() ? kToggleOn : kToggleOff,
         {dst.x + (dst.w - side) / 2, dst.y + (dst.h - side) / 2, side, side}, mod);
  }
  if (sel && engine.input.focusedWidgetId == obj.id()) {
    const int t = std::max(2, Round(8 * layout_.Scale())), g = std::max(1, Round(6 * layout_.Scale()));
    Rect o{dst.x - g - t, dst.y - g - t, dst.w + 2 * (g + t), dst.h + 2 * (g + t)};
    Fill({o.x, o.y, o.w, t}, kFocusRing);
    Fill({o.x, o.y + o.h - t, o.w, t}, kFocusRing);
    Fill({o.x, o.y, t, o.h}, kFocusRing);
    Fill({o.x + o.w - t, o.y, t, o.h}, kFocusRing);
  }
  if (auto* tx = obj.GetComponent<Text>(); tx && tx->enabled && !tx->text.empty()) {
    Vec2 tl = layout_.CanvasToScreen({r.centre.x - r.size.x / 2, r.centre.y + r.size.y / 2});
    const int align = tx->align == Text::Align::Left ? 0 : tx->align == Text::Align::Right ? 2 : 1;
    fc_web_text(tx->text.c_str(), std::max(1, Round(tx->fontSize * layout_.Scale())), tx->bold, tx->outline, align,
                tl.x, tl.y, r.size.x * layout_.Scale(), r.size.y * layout_.Scale(), Byte(tx->color.r),
                Byte(tx->color.g), Byte(tx->color.b), Byte(tx->color.a) / 255.0);
  }
}

void CanvasDrawer::Draw(Engine& engine, const ScreenLayout& layout) {
  layout_ = layout;
  fc_web_begin_frame();
  Rect canvas = CanvasRect({0, 0}, layout.CanvasSize());
  Fill({0, 0, layout.width, canvas.y}, kBarColor);
  Fill({0, canvas.y + canvas.h, layout.width, layout.height - canvas.y - canvas.h}, kBarColor);
  Fill({0, canvas.y, canvas.x, canvas.h}, kBarColor);
  Fill({canvas.x + canvas.w, canvas.y, layout.width - canvas.x - canvas.w, canvas.h}, kBarColor);
  fc_web_clip(canvas.x, canvas.y, canvas.w, canvas.h);
  Fill(canvas, kCanvasColor);

  std::vector<WorldItem> items;
  engine.scenes.ForEachObject([&](GameObject& o) {
    if (o.destroyPending() || !o.activeInHierarchy() || ui::IsUiObject(o)) return;
    Vec3 p = o.transform.position();
    if (auto* sr = o.GetComponent<SpriteRenderer>(); sr && sr->enabled && sr->visible) {
      Color tint;
      const std::string* sprite = LookOf(*sr, o.GetComponent<Animator>(), &tint);
      if (!sprite->empty()) items.push_back({sr->sortingOrder, sprite, p.xy(), sr->size, tint});
    }
    if (auto* tm = o.GetComponent<Tilemap>(); tm && tm->enabled)
      for (const auto& [cell, entry] : tm->cells())
        if (!entry.second.sprite.empty())
          items.push_back({tm->sortingOrder,
                           &entry.second.sprite,
                           {p.x + static_cast<float>(cell.x), p.y + static_cast<float>(cell.y)},
                           {1, 1},
                           tm->color});
  });
  std::stable_sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) { return a.order < b.order; });
  constexpr float u = ScreenLayout::kUnitsPerCell;
  for (const WorldItem& it : items) {
    Rect dst = CanvasRect(it.centre * u, it.size * u);
    if (dst.x >= layout_.width || dst.y >= layout_.height || dst.x + dst.w <= 0 || dst.y + dst.h <= 0) continue;
    Blit(engine, *it.sprite, dst, it.tint);
  }
  for (GameObject* o : ui::DrawOrder())
    if (o->activeInHierarchy()) DrawWidget(engine, *o);
  fc_web_unclip();
  fc_web_end_frame();
}

}  // namespace fc::web
