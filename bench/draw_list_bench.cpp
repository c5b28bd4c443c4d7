// The draw list of one frame of the enemies' turn, built and compared with the frame before,
// without a window: each iteration is one engine step, BuildDrawList and FrameDiff::Next, on
// the real game scene (four enemies, 1080 x 2160). Texts are measured by the real fonts on a
// software renderer drawing nowhere; pictures come from a table keyed by path as a backend's.
// Counted in instructions over its fixed run (see bench/README.md, "The draw list, built and
// compared").
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <string>
#include <unordered_map>

#include "game/game_manager.h"
#include "game_bench_support.h"
#include "platform/backend/sdl/text_draw.h"
#include "platform/render/draw_list.h"
#include "platform/render/frame_diff.h"

namespace fc {
namespace {

using bench::StartEnemiesTurn;

// Every picture is there, 32 px square and see-through, looked up as the window's drawer does:
// the last path asked, else a table by path, behind the memo.
struct TablePictures final : PictureSource {
  std::unordered_map<std::string, PictureFacts> table;
  std::string lastPath;
  const PictureFacts* last = nullptr;
  PictureMemo memo;
  const PictureFacts* Find(const std::string& sprite) override {
    return memo.Find(sprite, [&](const std::string& path) {
      if (last && path == lastPath) return last;
      auto [it, fresh] = table.try_emplace(path);
      if (fresh) it->second = {32, 32, false, &it->second};
      lastPath = path;
      return last = &it->second;
    });
  }
};

struct FontInk final : TextInk {
  sdl::TextRenderer& text;
  explicit FontInk(sdl::TextRenderer& t) : text(t) {}
  PixelRect InkOf(const DrawCommand& c) override {
    sdl::TextRenderer::Style st;
    st.pixelSize = c.pixelSize;
    st.bold = c.bold;
    st.outline = c.outline;
    st.align = c.align == TextAlign::Left    ? sdl::TextRenderer::Align::Left
               : c.align == TextAlign::Right ? sdl::TextRenderer::Align::Right
                                             : sdl::TextRenderer::Align::Center;
    const SDL_Rect r = text.Ink(c.text, st, {c.box.x, c.box.y, c.box.w, c.box.h}, ColorByte(c.color.a));
    return {r.x, r.y, r.w, r.h};
  }
};

// Kept out of line so callgrind can count just this: --toggle-collect='*DrawListFrame*'.
[[gnu::noinline]] DirtyRegion DrawListFrame(Engine& e, PictureSource& pictures, TextInk& ink, DrawList& list,
                                            FrameDiff& diff) {
  const ScreenLayout layout = e.input.layout;
  BuildDrawList(e, layout, pictures, list);
  return diff.Next(list, layout.width, layout.height, ink);
}

void BM_DrawListEnemiesTurn(benchmark::State& state) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
  if (!renderer) {
    state.SkipWithError("no software renderer");
    if (target) SDL_FreeSurface(target);
    return;
  }
  {
    sdl::TextRenderer text(renderer);
    FontInk ink(text);
    TablePictures pictures;
    bench::GameEngine g(1);
    if (!text.available()) {
      state.SkipWithError("no font");
    } else if (!bench::LoadMapWithEnemies(g, 4)) {
      state.SkipWithError("no map with four enemies");
    } else {
      StartEnemiesTurn(g);
      DrawList list;
      FrameDiff diff;
      size_t commands = 0, rects = 0, same = 0, frames = 0;
      for (auto _ : state) {
        g.engine().Step(1.0f / 60.0f);
        const DirtyRegion r = DrawListFrame(g.engine(), pictures, ink, list, diff);
        commands += list.commands.size();
        rects += r.rects.size();
        same += diff.SamePrefix();
        ++frames;
        if (GameManager::inputValidity) {
          state.PauseTiming();
          StartEnemiesTurn(g);
          state.ResumeTiming();
        } else if (GameManager::Instance()->HP() < 50) {
          state.PauseTiming();
          GameManager::Instance()->SetHP(100);
          state.ResumeTiming();
        }
      }
      state.counters["commands"] = frames ? double(commands) / double(frames) : 0;
      state.counters["same_start"] = frames ? double(same) / double(frames) : 0;  // commands, as the frame before
      state.counters["rects"] = frames ? double(rects) / double(frames) : 0;
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}
BENCHMARK(BM_DrawListEnemiesTurn)->Unit(benchmark::kMicrosecond);
// The same first 1000 frames every run, for counting instructions.
BENCHMARK(BM_DrawListEnemiesTurn)->Unit(benchmark::kMicrosecond)->Iterations(1000);

}  // namespace
}  // namespace fc
