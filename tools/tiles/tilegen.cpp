// Writes the connecting-tile assets Tiles/WallTiles.json, Tiles/DoorTiles.json and
// Tiles/WindowTiles.json under the asset folder given as the only argument.
//   ninja regen-assets   (or: tilegen ASSET_DIR)
//
// Walls: one rule per look of wall_looks.hpp. A side is joined (code 1, another wall), an
// opening (code 3, a door or a window) or wall (code 2, anything else); an inside corner
// asks for a cell that is not a wall across it (code 2) and its absence for a wall there
// (code 1). A slot holds one code and code 2 also holds for doors and windows, so rules
// with more openings come first: the first rule that matches is then the cell's look.
// Doors and windows face the one wall beside them (code 3 on that side).
//
// Keys of an existing WallTiles.json that this tool does not write itself (such as the
// collider shape) are kept as they are.
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "wall_looks.hpp"

namespace {

// Neighbour slots: up-left, up, up-right, left, right, down-left, down, down-right.
constexpr int kSideSlot[4] = {1, 4, 6, 3};    // N E S W
constexpr int kCornerSlot[4] = {2, 7, 5, 0};  // NE SE SW NW
constexpr const char* kSideName[4] = {"N", "E", "S", "W"};

std::string Rule(const int (&codes)[8], const std::string& sprite) {
  std::string s = "    {\"neighbors\": [";
  for (int i = 0; i < 8; ++i) s += (i ? ", " : "") + std::to_string(codes[i]);
  return s + "], \"sprite\": \"" + sprite + "\"}";
}

std::string Tile(const std::string& kind, const std::string& defaultSprite, bool collider, const std::string& kept,
                 const std::string& links, const std::vector<std::string>& rules) {
  std::string s = "{\n  \"kind\": \"" + kind + "\",\n  \"defaultSprite\": \"" + defaultSprite + "\",\n";
  s += std::string("  \"collider\": ") + (collider ? "true" : "false") + ",\n" + kept + "  \"customField\": false,\n";
  s += links + "  \"rules\": [\n";
  for (size_t i = 0; i < rules.size(); ++i) s += rules[i] + (i + 1 < rules.size() ? ",\n" : "\n");
  return s + "  ]\n}\n";
}

std::vector<std::string> WallRules() {
  std::vector<walllook::Look> looks = walllook::All();
  std::vector<std::string> rules;
  for (int open = 4; open >= 0; --open)
    for (const walllook::Look& l : looks) {
      if (l.Openings() != open) continue;
      int codes[8] = {};
      for (int s = 0; s < 4; ++s) codes[kSideSlot[s]] = l.side[s] == 'i' ? 1 : l.side[s] == 'o' ? 3 : 2;
      for (int k = 0; k < 4; ++k)
        if (l.CornerMatters(k)) codes[kCornerSlot[k]] = l.Post(k) ? 2 : 1;
      rules.push_back(Rule(codes, "Tiles/Wall/" + l.Name()));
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

// Top-level keys of `file` beyond `own`, as lines to put into the new text.
std::string KeptKeys(const std::string& file, const std::set<std::string>& own) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "";
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object()) return "";
  std::string out;
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!own.count(it.key())) out += "  " + nlohmann::json(it.key()).dump() + ": " + it.value().dump() + ",\n";
  return out;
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
  const std::set<std::string> own = {"kind", "defaultSprite", "collider", "customField", "doorOrWindow", "wall", "rules"};
  const std::string wallFile = dir + "WallTiles.json";
  const std::string kept = KeptKeys(wallFile, own);
  walllook::Look lone;
  lone.side = {'w', 'w', 'w', 'w'};
  // Door and window cells are ground: only the wall tile map's outline blocks.
  const bool ok =
      Write(wallFile, Tile("WallTiles", "Tiles/Wall/" + lone.Name(), true, kept,
                           "  \"doorOrWindow\": [\"Tiles/DoorTiles\", \"Tiles/WindowTiles\"],\n", WallRules())) &&
      Write(dir + "DoorTiles.json", Tile("DoorTiles", "Tiles/Door/door_S", false, "", "  \"wall\": \"Tiles/WallTiles\",\n",
                                         FacingRules("Tiles/Door/door_"))) &&
      Write(dir + "WindowTiles.json", Tile("WindowTiles", "Tiles/Window/window_S", false, "",
                                           "  \"wall\": \"Tiles/WallTiles\",\n", FacingRules("Tiles/Window/window_")));
  if (!ok) {
    std::cerr << "tilegen: cannot write under " << dir << "\n";
    return 1;
  }
  return 0;
}
