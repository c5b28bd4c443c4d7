#pragma once
#include <cstdint>
#include <optional>
#include <random>

namespace fc {

// The one random source of a run. Range(lo, hi) excludes hi and gives lo when hi <= lo,
// so a seed reproduces every draw of the game. mt19937_64 is defined bit for bit by the
// standard, and the draw on top of it is our own (the library distributions differ between
// standard libraries), so a seed is the same world with every compiler and library.
class Random {
 public:
  explicit Random(uint64_t seed = std::random_device{}()) : engine_(seed), seed_(seed) {}
  void Seed(uint64_t seed) {
    engine_.seed(seed);
    seed_ = seed;
    draws_ = 0;
  }
  // Where the source stands: its seed and the draws made since. Restoring the pair puts it
  // back there, which is how a recorded run starts again from the same point.
  uint64_t seed() const { return seed_; }
  uint64_t draws() const { return draws_; }
  void Restore(uint64_t seed, uint64_t draws) {
    Seed(seed);
    engine_.discard(draws);
    draws_ = draws;
  }
  // The seed last set while nothing has been drawn from it since: a world begun now is that
  // seed's world.
  std::optional<uint64_t> UndrawnSeed() const { return draws_ != 0 ? std::nullopt : std::optional<uint64_t>(seed_); }
  int Range(int lo, int hi) {
    if (hi <= lo) return lo;
    const uint64_t n = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(Below(n)));
  }
  // Uniform in 0 .. n - 1 for n >= 1: outputs below 2^64 mod n are drawn again, so the
  // rest is a whole number of copies of 0 .. n - 1 and the remainder is unbiased.
  uint64_t Below(uint64_t n) {
    const uint64_t reject = (0 - n) % n;  // 2^64 mod n
    uint64_t x = Draw();
    while (x < reject) x = Draw();
    return x % n;
  }
  uint64_t Next() { return Draw(); }

 private:
  uint64_t Draw() {
    ++draws_;
    return engine_();
  }
  std::mt19937_64 engine_;
  uint64_t seed_ = 0, draws_ = 0;
};

}  // namespace fc
