#pragma once

namespace fc {
class Engine;
}

namespace fc::app {

struct Options;

// Sets up the state a screenshot asks for and renders it to a PNG.
int Screenshot(Engine& engine, const Options& o);
// The game in a window, from the main menu.
int RunWindow(Engine& engine, const Options& o);
// A window that only says another copy holds the data folder, and quits.
int RunInUseWindow(Engine& engine, const Options& o);

}  // namespace fc::app
