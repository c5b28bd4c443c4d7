#pragma once
#include <string>
#include <vector>

#include "canvas.hpp"

namespace art {

struct Output {
  std::string path;  // relative to the assets folder, with extension
  Image image;
};
using Outputs = std::vector<Output>;

void addSprites(Outputs& out);
void addTiles(Outputs& out);
void addIcons(Outputs& out);
void addUi(Outputs& out);

// Shared by several pictures.
Image drawPlayer(bool dead);
Image drawGate();

}  // namespace art
