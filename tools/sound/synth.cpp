/*
 * Supplies the building blocks for the sounds: pitch, noise, envelope and filter work one value at
 * a time, while the other functions change whole buffers in place. Voices are mixed first, then
 * normalised and faded. Only the noise generator and the filter carry state between calls.
 */
#include "synth.hpp"

#include <algorithm>
#include <cmath>

namespace snd {

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

double Rng::uniform() {
  s_ ^= s_ << 13;
  s_ ^= s_ >> 17;
  s_ ^= s_ << 5;
  return (s_ / 4294967296.0) * 2.0 - 1.0;
}

double Envelope::at(double t, double held) const {
  if (t < 0) return 0;
  auto holdLevel = [&](double u) {
    double a = u < attack ? u / attack : 1.0;
    double d = u < attack ? 1.0 : sustain + (1.0 - sustain) * std::exp(-(u - attack) / decay);
    return a * d;
  };
  if (t < held) return holdLevel(t);
  double r = (t - held) / release;
  // The release starts from the level reached at `held`, so a note let go during its attack does
  // not jump.
  return r >= 1 ? 0 : holdLevel(held) * (1 - r);
}

void OnePole::setCutoff(double hz, double rate) {
  a_ = static_cast<float>(1.0 - std::exp(-2.0 * kPi * hz / rate));
}

float OnePole::step(float x) {
  y_ += a_ * (x - y_);
  return y_;
}

void mixInto(std::vector<float>& buf, long start, const std::vector<float>& v, float gain) {
  for (size_t i = 0; i < v.size(); ++i) {
    long j = start + static_cast<long>(i);
    // Samples outside the buffer are dropped, so voices may overrun either end.
    if (j >= 0 && j < static_cast<long>(buf.size())) buf[j] += v[i] * gain;
  }
}

void normalize(std::vector<float>& buf, float peak) {
  float m = 0;
  for (float v : buf) m = std::max(m, std::abs(v));
  // Silence stays as it is; scaling it would divide by zero.
  if (m <= 0) return;
  for (float& v : buf) v *= peak / m;
}

void fadeIn(std::vector<float>& buf, int n) {
  n = std::min<int>(n, static_cast<int>(buf.size()));
  for (int i = 0; i < n; ++i) buf[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / n));
}

void fadeOut(std::vector<float>& buf, int n) {
  n = std::min<int>(n, static_cast<int>(buf.size()));
  const size_t s = buf.size();
  for (int i = 0; i < n; ++i) buf[s - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / n));
}

}  // namespace snd
