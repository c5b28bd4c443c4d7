#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace art {

// RGBA8, rows top to bottom.
std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgba);
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace art
