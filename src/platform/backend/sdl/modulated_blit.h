#pragma once
#include <SDL.h>

namespace fc::sdl {

// SDL's software renderer blends a copy with a colour or alpha modulation in a generic loop
// that reads every pixel, however see-through, channel by channel. These draw such copies with
// the same arithmetic and the same bytes, faster: a fade or a tinted text need not be slow.

// Copies `part` of `src` unscaled with its top left at (x, y) into `target`, inside `clip`, as
// SDL copies a texture made from `src` with colour modulation mod.r, mod.g, mod.b and alpha
// modulation mod.a, blended (SDL_BLENDMODE_BLEND) or not (SDL_BLENDMODE_NONE). False, drawing
// nothing, where the bytes could differ from SDL's: other pixel formats, a surface to lock, no
// modulation at all (SDL's plain copies are fast already).
bool BlitModulated(SDL_Surface* src, const SDL_Rect& part, SDL_Surface* target, const SDL_Rect& clip, int x, int y,
                   SDL_Color mod, bool blend);

// SDL_RenderCopy of a texture made from `src` (its `part`, or all of it, to `dst`) with that
// modulation, drawn by BlitModulated into `target`, the surface the software renderer `r` draws
// into, after the renderer has drawn what it was given before. False, drawing nothing, where
// the renderer would not copy the same way: scaled, a viewport, a scale, another target.
bool CopyModulated(SDL_Renderer* r, SDL_Surface* target, SDL_Surface* src, const SDL_Rect* part, const SDL_Rect& dst,
                   SDL_Color mod, bool blend);

// The surface the software renderer `r` draws into: `given` for one made on a surface (SDL
// tells no way back to it), else its window's.
SDL_Surface* SoftwareTarget(SDL_Renderer* r, SDL_Surface* given);

}  // namespace fc::sdl
