#pragma once
#include <cstdint>
#include <random>

namespace fc {

// The one random source of a run. Range(lo, hi) excludes hi and gives lo when hi <= lo,
// so a seed reproduces every draw of the game.
class Random {
 public:
  explicit Random(uint64_t seed = std::random_device{}()) : engine_(seed) {}
  void Seed(uint64_t seed) { engine_.seed(seed); }
  int Range(int lo, int hi) {
    if (hi <= lo) return lo;
    std::uniform_int_distribution<int64_t> d(lo, static_cast<int64_t>(hi) - 1);
    return static_cast<int>(d(engine_));
  }
  uint64_t Next() { return engine_(); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace fc
