#pragma once
#include <string>
#include <vector>

namespace snd {

// 16-bit PCM mono. Samples are expected in [-1, 1]; anything outside is clamped.
bool writeWav(const std::string& path, int sampleRate, const std::vector<float>& samples);

}  // namespace snd
