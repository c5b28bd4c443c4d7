#pragma once
#include <cstdint>
#include <vector>

namespace fc {

class Button;
class Engine;

// The buttons whose press flash is running. The engine keeps the list so that a frame stays
// due while one runs, and the UI counts it down at each frame's pointer pass.
class ButtonFlashes {
 public:
  void Note(Button* b);  // b's press flash began
  // One frame of every running flash; a flash ends at its last frame or with its object.
  void CountDown(const Engine& engine);
  bool Running() const { return !flashing_.empty(); }

 private:
  struct Flash {
    uint64_t object;
    Button* button;
  };
  std::vector<Flash> flashing_;
};

}  // namespace fc
