// The looks a wall cell can take, shared by the picture generator (tools/art/tiles.cpp) and
// the rule generator (tools/tiles/tilegen.cpp) so that every rule names a picture that exists.
//
// A wall cell is indoor floor. Each of its four sides is one of
//   'i'  joined: another wall cell, so the floor runs on;
//   'w'  wall: the building's outline (anything that is not a wall, a door or a window);
//   'o'  opening: a door or a window stands there, the wall line keeps a framed gap.
// A corner where both sides are joined but the cell across the corner is not a wall is an
// inside corner of the outline; it gets a short post that closes the wall line there.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace walllook {

// Side order N, E, S, W; corner order NE, SE, SW, NW (corner k lies between sides k and k+1).
struct Look {
  std::array<char, 4> side{'i', 'i', 'i', 'i'};
  int posts = 0;  // bit k: inside corner k

  bool Post(int k) const { return (posts >> k) & 1; }
  // Whether corner k can be an inside corner: both of its sides joined.
  bool CornerMatters(int k) const { return side[k] == 'i' && side[(k + 1) % 4] == 'i'; }
  int Openings() const {
    int n = 0;
    for (char c : side) n += c == 'o';
    return n;
  }
  std::string Name() const {
    std::string s = "w_";
    for (char c : side) s += c;
    return s + "_" + std::to_string(posts);
  }
};

// Every look once: sides in all 81 mixes, and for each mix every choice of posts on the
// corners that can have one.
inline std::vector<Look> All() {
  std::vector<Look> out;
  const char kinds[3] = {'i', 'w', 'o'};
  for (int m = 0; m < 81; ++m) {
    Look l;
    for (int s = 0, v = m; s < 4; ++s, v /= 3) l.side[s] = kinds[v % 3];
    int free = 0;
    for (int k = 0; k < 4; ++k)
      if (l.CornerMatters(k)) free |= 1 << k;
    for (int p = 0; p < 16; ++p)
      if ((p & ~free) == 0) {
        l.posts = p;
        out.push_back(l);
      }
  }
  return out;
}

}  // namespace walllook
