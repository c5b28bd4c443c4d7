/*
 * Builds the whole WAV file in memory, a 44-byte header and then the samples, and writes it in one
 * go. The helpers put the low byte first whatever the host's byte order.
 */
#include "wav.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace snd {
namespace {
void u32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void u16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
}  // namespace

bool writeWav(const std::string& path, int rate, const std::vector<float>& s) {
  const uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
  std::vector<uint8_t> b;
  b.reserve(44 + dataBytes);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36.
  u32(b, 36 + dataBytes);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(b, 16);
  u16(b, 1);  // PCM
  u16(b, 1);  // mono
  u32(b, static_cast<uint32_t>(rate));
  u32(b, static_cast<uint32_t>(rate * 2));
  u16(b, 2);
  u16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  u32(b, dataBytes);
  for (float v : s) {
    // Full scale maps to 32767 and -32767, so the cast to 16 bits cannot overflow.
    long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    u16(b, static_cast<uint16_t>(static_cast<int16_t>(q)));
  }
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(f);
}

}  // namespace snd
