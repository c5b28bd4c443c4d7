#pragma once
// Watching a replay: the recorded game plays, and the viewer's presses and keys go to the
// playback controls alone (pause, 1x / 4x / 16x, the next turn), never to the game.
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/game_object.h"

namespace fc {
class Engine;
class Text;
}  // namespace fc

namespace fc::app {

class ReplayPlayback;

class ReplayWindow {
 public:
  // `leave`, when given, is what leaving playback does (a page cannot close itself): a 返回
  // control joins the row and Escape calls it. Without it Escape quits the engine.
  ReplayWindow(Engine& engine, ReplayPlayback& play, std::function<void()> leave = nullptr)
      : engine_(engine), play_(play), leave_(std::move(leave)) {}

  // One window frame: the viewer's presses, then as many recorded frames as the speed says.
  void Frame(float dt);

  // Real seconds, to tell a double click from two presses: the wall clock unless given. Not
  // the engine's clocks: playback sets and drives those, faster at 4x, and not while paused.
  void UseClock(std::function<double()> seconds) { clock_ = std::move(seconds); }

 private:
  struct Control {
    std::string caption;
    std::function<void()> act;
    ObjectRef object;
    Text* label = nullptr;
    ObjectRef chosenFrame;  // the speeds': round the one chosen
  };

  void NextTurn();
  void Build();
  void Press(Vec2 canvas);
  void Show();
  void Leave();

  Engine& engine_;
  ReplayPlayback& play_;
  std::function<void()> leave_;
  std::vector<Control> controls_;
  ObjectRef root_;
  Text* status_ = nullptr;
  int speed_ = 1;
  bool paused_ = false;
  double lastPress_ = -1e9;
  std::function<double()> clock_;
};

}  // namespace fc::app
