/*
 * Encodes test pictures and sounds byte by byte, without an image or audio library. A picture
 * becomes raw scanlines, then a zlib stream of uncompressed blocks, then checksummed PNG chunks;
 * sound samples follow a fixed 44-byte WAV header. The target folder must exist beforehand, since
 * an ofstream creates none.
 */
#include "backend/fixture_files.h"

#include <fstream>
#include <string>
#include <vector>

namespace fc::test {

namespace {

uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

// The length counts the data alone while the CRC covers type and data, hence the skip of the first
// 4 bytes. An empty chunk such as IEND still takes 12 bytes.
void Chunk(std::ofstream& out, const char* type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> buf;
  Put32(buf, static_cast<uint32_t>(data.size()));
  buf.insert(buf.end(), type, type + 4);
  buf.insert(buf.end(), data.begin(), data.end());
  Put32(buf, Crc32(buf.data() + 4, buf.size() - 4));
  out.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
}

}  // namespace

void WritePng(const std::filesystem::path& file, int w, int h, const PixelFn& pixel) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < w; ++x) Put32(raw, pixel(x, y));
  }
  // zlib stream of stored blocks.
  std::vector<uint8_t> z{0x78, 0x01};
  // A stored block holds at most 65535 bytes. A 32 x 32 picture gives 32 * (1 + 128) = 4128 raw
  // bytes, so one block; the test for at == 0 still writes a final empty block when there are no
  // rows.
  for (size_t at = 0; at < raw.size() || at == 0;) {
    size_t n = std::min<size_t>(65535, raw.size() - at);
    bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
    if (last) break;
  }
  // Adler-32 over the unpacked bytes, stored high byte first, unlike the block lengths above.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Put32(z, (b << 16) | a);

  std::ofstream out(file, std::ios::binary);
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  out.write(reinterpret_cast<const char*>(sig), 8);
  std::vector<uint8_t> ihdr;
  Put32(ihdr, static_cast<uint32_t>(w));
  Put32(ihdr, static_cast<uint32_t>(h));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
}

void WritePcmWav(const std::filesystem::path& file, const std::vector<int16_t>& stereo, int rate) {
  // Whole stereo frames only: 5 samples give 8 bytes, and the loop below leaves out the fifth.
  const uint32_t bytes = static_cast<uint32_t>(stereo.size() / 2 * 4);
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(2);
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (size_t i = 0; i < stereo.size() / 2 * 2; ++i) u16(static_cast<uint16_t>(stereo[i]));
}

void WriteSilentWav(const std::filesystem::path& file, float seconds, int rate) {
  WritePcmWav(file, std::vector<int16_t>(static_cast<size_t>(seconds * rate) * 2, 0), rate);
}

}  // namespace fc::test
