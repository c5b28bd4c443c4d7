#pragma once
#include <memory>

namespace fc {
class Engine;
class ReplayRecorder;
}

namespace fc::app {

struct Options;

// Sets up the state a screenshot asks for and renders it to a PNG.
int Screenshot(Engine& engine, const Options& o);
// The game in a window, from the main menu.
int RunWindow(Engine& engine, const Options& o);
// A recorded game (--replay FILE) played in a window: pause, 1x / 4x / 16x, the next turn.
int RunReplayWindow(Engine& engine, const Options& o, std::shared_ptr<ReplayRecorder> recorder);
// A window that only says another copy holds the data folder, and quits.
int RunInUseWindow(Engine& engine, const Options& o);

}  // namespace fc::app
