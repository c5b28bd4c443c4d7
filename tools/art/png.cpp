/*
 * Turns RGBA pixels into a complete PNG byte stream and writes byte buffers to disk. encodePng
 * filters the rows one by one, packs them with zlibCompress and wraps the result in chunks, each
 * closed by a CRC. The compressor finds repeats through hash chains and sends literals and matches
 * through a BitWriter, which owns the growing output. Nothing is kept between calls except the CRC
 * table, built on first use.
 */
#include "png.hpp"

#include <array>
#include <cstdlib>
#include <fstream>

namespace art {
namespace {

// Reflected form, low bit first. The inversion on entry and exit lets an earlier result be passed
// as crc to continue over more data.
uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Reducing after each byte keeps both sums below 65521, so each fits its 16-bit half. The bytes 1,
// 2 give a = 4 and b = 6, so 0x00060004; empty input gives 1.
uint32_t adler32(const std::vector<uint8_t>& d) {
  uint32_t a = 1, b = 0;
  for (uint8_t v : d) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// Gathers bits from the low end of acc_ and moves them to out at every eighth. Whole bytes may be
// appended to out only after finish, which pads the last one with zero bits.
class BitWriter {
 public:
  std::vector<uint8_t> out;
  void put(uint32_t bits, int count) {  // LSB first, as deflate wants
    for (int i = 0; i < count; ++i) {
      acc_ |= ((bits >> i) & 1u) << fill_;
      if (++fill_ == 8) flushByte();
    }
  }
  void putReversed(uint32_t code, int len) {  // Huffman codes go MSB first
    for (int i = len - 1; i >= 0; --i) put((code >> i) & 1u, 1);
  }
  void finish() {
    if (fill_ > 0) flushByte();
  }

 private:
  void flushByte() {
    out.push_back(static_cast<uint8_t>(acc_));
    acc_ = 0;
    fill_ = 0;
  }
  uint32_t acc_ = 0;
  int fill_ = 0;
};

// Deflate's fixed code, which also covers the end mark 256 and the length symbols from 257 up. The
// value 65 becomes 0x30 + 65 = 0x71 in 8 bits.
void putLiteral(BitWriter& bw, int v) {
  if (v < 144) bw.putReversed(0x30 + v, 8);
  else if (v < 256) bw.putReversed(0x190 + (v - 144), 9);
  else if (v < 280) bw.putReversed(v - 256, 7);
  else bw.putReversed(0xC0 + (v - 280), 8);
}

constexpr int kLenBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                              31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistBase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
                               193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097,
                               6145, 8193, 12289, 16385, 24577};
constexpr int kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Needs len 3 to 258 and dist 1 to 32768; smaller values would run off the front of the tables.
// Length 20 finds base 19 at index 12: symbol 269, then the rest 1 in two bits. Distance 100 finds
// base 97 at index 13, then the rest 3 in five bits.
void putMatch(BitWriter& bw, int len, int dist) {
  int li = 28;
  while (kLenBase[li] > len) --li;
  putLiteral(bw, 257 + li);
  bw.put(static_cast<uint32_t>(len - kLenBase[li]), kLenExtra[li]);
  int di = 29;
  while (kDistBase[di] > dist) --di;
  bw.putReversed(static_cast<uint32_t>(di), 5);
  bw.put(static_cast<uint32_t>(dist - kDistBase[di]), kDistExtra[di]);
}

// One fixed-Huffman block with greedy hash-chain matching: small code, and
// pixel art shrinks well with it.
std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& in) {
  constexpr int kWindow = 32768, kHashBits = 15, kMaxChain = 64;
  BitWriter bw;
  bw.out = {0x78, 0x01};
  bw.put(1, 1);  // final block
  bw.put(1, 2);  // fixed codes
  // head has the newest position for each hash and prev the one before it with the same hash; -1
  // ends a chain.
  std::vector<int> head(1 << kHashBits, -1), prev(in.size(), -1);
  auto hashAt = [&](size_t i) {
    uint32_t h = (in[i] << 16) ^ (in[i + 1] << 8) ^ in[i + 2];
    return static_cast<int>((h * 2654435761u) >> (32 - kHashBits));
  };
  auto insert = [&](size_t i) {
    // hashAt reads three bytes, so the last two positions stay out of the chains.
    if (i + 2 >= in.size()) return;
    int h = hashAt(i);
    prev[i] = head[h];
    head[h] = static_cast<int>(i);
  };
  size_t i = 0;
  while (i < in.size()) {
    int bestLen = 0, bestDist = 0;
    if (i + 2 < in.size()) {
      int cand = head[hashAt(i)];
      for (int chain = 0; cand >= 0 && chain < kMaxChain; ++chain, cand = prev[cand]) {
        int dist = static_cast<int>(i) - cand;
        // A chain leads to ever older positions, so once one is outside the window the rest are
        // too.
        if (dist > kWindow) break;
        int len = 0;
        while (len < 258 && i + len < in.size() && in[cand + len] == in[i + len]) ++len;
        // On a tie the nearest match stays, as it never needs more distance bits. A match may
        // overlap the bytes it produces: 300 equal bytes become one literal, then distance 1 with
        // lengths 258 and 41.
        if (len > bestLen) {
          bestLen = len;
          bestDist = dist;
        }
      }
    }
    if (bestLen >= 3) {
      putMatch(bw, bestLen, bestDist);
      for (int k = 0; k < bestLen; ++k) insert(i + k);
      i += bestLen;
    } else {
      putLiteral(bw, in[i]);
      insert(i);
      ++i;
    }
  }
  putLiteral(bw, 256);
  bw.finish();
  // The checksum covers the uncompressed bytes and goes high byte first, on the byte boundary that
  // finish has made.
  uint32_t ad = adler32(in);
  for (int s = 24; s >= 0; s -= 8) bw.out.push_back(static_cast<uint8_t>(ad >> s));
  return bw.out;
}

void putU32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

// The length counts data alone, while the CRC covers type and data, so start is taken after the
// length is written.
void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  putU32(png, static_cast<uint32_t>(data.size()));
  size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  putU32(png, crc32(png.data() + start, png.size() - start));
}

// The tie order a, b, c is fixed by the format; a decoder would rebuild other bytes if it changed.
// With a = 10, b = 20, c = 12, p is 18 and b is nearest.
int paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace

std::vector<uint8_t> encodePng(int w, int h, const std::vector<uint8_t>& rgba) {
  const size_t stride = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> raw;
  raw.reserve((stride + 1) * h);
  std::vector<uint8_t> zero(stride, 0), best, trial(stride);
  for (int y = 0; y < h; ++y) {
    const uint8_t* cur = &rgba[y * stride];
    const uint8_t* up = y > 0 ? &rgba[(y - 1) * stride] : zero.data();
    long bestScore = -1;
    int bestType = 0;
    // Pick the filter with the smallest sum of magnitudes, the usual heuristic.
    for (int type = 0; type < 5; ++type) {
      long score = 0;
      for (size_t x = 0; x < stride; ++x) {
        // A pixel has four bytes, so x - 4 is the same channel one pixel to the left. Neighbours
        // outside the picture count as zero.
        int a = x >= 4 ? cur[x - 4] : 0, b = up[x], c = x >= 4 ? up[x - 4] : 0;
        int pred = type == 0 ? 0 : type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : paeth(a, b, c);
        trial[x] = static_cast<uint8_t>(cur[x] - pred);
        // The difference wraps to a byte and is scored as a signed one, so 255 counts as 1.
        score += trial[x] < 128 ? trial[x] : 256 - trial[x];
      }
      if (bestScore < 0 || score < bestScore) {
        bestScore = score;
        bestType = type;
        best = trial;
      }
    }
    raw.push_back(static_cast<uint8_t>(bestType));
    raw.insert(raw.end(), best.begin(), best.end());
  }
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  putU32(ihdr, static_cast<uint32_t>(w));
  putU32(ihdr, static_cast<uint32_t>(h));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", zlibCompress(raw));
  chunk(png, "IEND", {});
  return png;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

}  // namespace art
