#pragma once
// Reading a rendered 540 x 1080 frame at a point given in canvas units (1080 wide, origin at
// the centre, y up), as the render tests of the game screen do.
#include <array>
#include <cstdint>

#include "platform/backend/sdl/sdl_backend.h"
#include "platform/core/math.h"

namespace fc::test {

constexpr int kShotW = 540, kShotH = 1080;

inline std::array<uint8_t, 4> AtCanvas(const RenderedFrame& f, Vec2 canvas) {
  const float s = static_cast<float>(kShotW) / 1080;
  return f.At(static_cast<int>(kShotW / 2 + canvas.x * s), static_cast<int>(kShotH / 2 - canvas.y * s));
}

}  // namespace fc::test
