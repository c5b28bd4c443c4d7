#pragma once
#include <cstdint>
#include <vector>

namespace snd {

constexpr double kPi = 3.14159265358979323846;

double midiHz(double note);

// Own generator: the standard distributions differ between libraries, and the
// files must come out byte for byte the same everywhere.
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed ? seed : 1u) {}
  double uniform();  // [-1, 1)
 private:
  uint32_t s_;
};

// Attack, then exponential decay while held, then a linear release.
struct Envelope {
  double attack = 0.01, decay = 1.0, sustain = 1.0, release = 0.2;
  double at(double t, double held) const;
};

class OnePole {  // gentle low-pass
 public:
  void setCutoff(double hz, double rate);
  float step(float x);
 private:
  float a_ = 1.0f, y_ = 0.0f;
};

// Adds a voice into a buffer starting at sample `start`.
void mixInto(std::vector<float>& buf, long start, const std::vector<float>& voice, float gain);

void normalize(std::vector<float>& buf, float peak);
void fadeIn(std::vector<float>& buf, int samples);
void fadeOut(std::vector<float>& buf, int samples);

}  // namespace snd
