// Writes the connecting-tile assets Tiles/WallTiles.json, Tiles/DoorTiles.json and
// Tiles/WindowTiles.json under the asset folder given as the only argument.
//   c++ -std=c++20 tools/tiles/tilegen.cpp -o /tmp/tilegen && /tmp/tilegen assets
//
// Walls: picture wall_<m>, m the sides where the wall joins (N 1, E 2, S 4, W 8); a side
// joins a wall (code 1) or a door or window (code 3). A slot holds one code, so every mask
// gets one rule per choice of 1 or 3 on its sides, masks with more sides first: the first
// rule that matches is then exactly the set of joined sides. Doors and windows face the
// one wall beside them (code 3 on that side).
#include <bit>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Neighbour slots: up-left, up, up-right, left, right, down-left, down, down-right.
constexpr int kSlotN = 1, kSlotE = 4, kSlotS = 6, kSlotW = 3;
constexpr int kSideSlot[4] = {kSlotN, kSlotE, kSlotS, kSlotW};  // bit i of a mask
constexpr const char* kSideName[4] = {"N", "E", "S", "W"};

std::string Rule(const int (&codes)[8], const std::string& sprite) {
  std::string s = "    {\"neighbors\": [";
  for (int i = 0; i < 8; ++i) s += (i ? ", " : "") + std::to_string(codes[i]);
  return s + "], \"sprite\": \"" + sprite + "\"}";
}

std::string Tile(const std::string& kind, const std::string& defaultSprite, bool collider,
                 const std::string& links, const std::vector<std::string>& rules) {
  std::string s = "{\n  \"kind\": \"" + kind + "\",\n  \"defaultSprite\": \"" + defaultSprite + "\",\n";
  s += std::string("  \"collider\": ") + (collider ? "true" : "false") + ",\n  \"customField\": false,\n";
  s += links + "  \"rules\": [\n";
  for (size_t i = 0; i < rules.size(); ++i) s += rules[i] + (i + 1 < rules.size() ? ",\n" : "\n");
  return s + "  ]\n}\n";
}

std::vector<std::string> WallRules() {
  std::vector<int> masks;
  for (int bits = 4; bits >= 0; --bits)
    for (int m = 0; m < 16; ++m)
      if (std::popcount(static_cast<unsigned>(m)) == bits) masks.push_back(m);
  std::vector<std::string> rules;
  for (int m : masks) {
    std::vector<int> sides;
    for (int i = 0; i < 4; ++i)
      if (m & (1 << i)) sides.push_back(i);
    // Each choice: bit k set means side k of the mask wants a door or window.
    for (int choice = 0; choice < (1 << sides.size()); ++choice) {
      int codes[8] = {};
      for (size_t k = 0; k < sides.size(); ++k) codes[kSideSlot[sides[k]]] = (choice >> k) & 1 ? 3 : 1;
      rules.push_back(Rule(codes, "Tiles/Wall/wall_" + std::to_string(m)));
    }
  }
  return rules;
}

std::vector<std::string> FacingRules(const std::string& prefix) {
  std::vector<std::string> rules;
  for (int i = 0; i < 4; ++i) {
    int codes[8] = {};
    codes[kSideSlot[i]] = 3;
    rules.push_back(Rule(codes, prefix + kSideName[i]));
  }
  return rules;
}

bool Write(const std::string& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tilegen ASSET_DIR\n";
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/Tiles/";
  const bool ok =
      Write(dir + "WallTiles.json",
            Tile("WallTiles", "Tiles/Wall/wall_0", true,
                 "  \"doorOrWindow\": [\"Tiles/DoorTiles\", \"Tiles/WindowTiles\"],\n", WallRules())) &&
      Write(dir + "DoorTiles.json", Tile("DoorTiles", "Tiles/Door/door_S", false, "  \"wall\": \"Tiles/WallTiles\",\n",
                                         FacingRules("Tiles/Door/door_"))) &&
      Write(dir + "WindowTiles.json", Tile("WindowTiles", "Tiles/Window/window_S", true,
                                           "  \"wall\": \"Tiles/WallTiles\",\n", FacingRules("Tiles/Window/window_")));
  if (!ok) {
    std::cerr << "tilegen: cannot write under " << dir << "\n";
    return 1;
  }
  return 0;
}
