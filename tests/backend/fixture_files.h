#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace fc::test {

// 0xRRGGBBAA of the pixel at (x, y), row 0 on top.
using PixelFn = std::function<uint32_t(int x, int y)>;

// A small true-colour PNG (uncompressed deflate), enough for sprites made in a test.
void WritePng(const std::filesystem::path& file, int w, int h, const PixelFn& pixel);
inline void WriteSolidPng(const std::filesystem::path& file, int w, int h, uint32_t rgba) {
  WritePng(file, w, h, [rgba](int, int) { return rgba; });
}

// 16-bit stereo PCM, left and right samples in turn (little-endian hosts).
void WritePcmWav(const std::filesystem::path& file, const std::vector<int16_t>& stereo, int rate = 44100);
// A silent 16-bit stereo WAV of the given length.
void WriteSilentWav(const std::filesystem::path& file, float seconds, int rate = 44100);

}  // namespace fc::test
