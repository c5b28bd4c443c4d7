// artgen <assets-dir> [contact-sheet.png]
// Redraws every picture of the game; the optional second file gets all of
// them scaled up side by side for a quick look.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "art.hpp"
#include "png.hpp"

using namespace art;

namespace {

Image contactSheet(const Outputs& all) {
  const int cell = 136, cols = 10;
  int rows = static_cast<int>((all.size() + cols - 1) / cols);
  Image sheet(cols * cell, rows * cell, Color(0x52, 0x4e, 0x58));
  for (size_t i = 0; i < all.size(); ++i) {
    const Image& im = all[i].image;
    int f = std::max(1, (cell - 8) / std::max(im.w, im.h));
    Image big = scaled(im, f);
    int ox = static_cast<int>(i % cols) * cell, oy = static_cast<int>(i / cols) * cell;
    // Checker behind so transparency is visible.
    for (int y = 0; y < cell - 4; ++y)
      for (int x = 0; x < cell - 4; ++x)
        sheet.set(ox + 2 + x, oy + 2 + y, ((x / 8 + y / 8) & 1) ? Color(0x6a, 0x66, 0x70) : Color(0x5e, 0x5a, 0x64));
    over(sheet, big, ox + (cell - big.w) / 2, oy + (cell - big.h) / 2);
  }
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <assets-dir> [contact-sheet.png]\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path root = argv[1];
  Outputs all;
  addSprites(all);
  addTiles(all);
  addIcons(all);
  addUi(all);
  int failures = 0;
  for (const Output& o : all) {
    fs::path p = root / o.path;
    fs::create_directories(p.parent_path());
    if (!writeFile(p.string(), encodePng(o.image.w, o.image.h, o.image.bytes()))) {
      std::fprintf(stderr, "cannot write %s\n", p.string().c_str());
      ++failures;
    }
  }
  if (argc >= 3) {
    Image sheet = contactSheet(all);
    writeFile(argv[2], encodePng(sheet.w, sheet.h, sheet.bytes()));
  }
  std::printf("artgen: wrote %zu pictures\n", all.size() - failures);
  return failures ? 1 : 0;
}
