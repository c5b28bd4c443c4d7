#pragma once
// What the rest of the program may use of the browser backend. Includes no emscripten header.
#include <functional>
#include <string>

namespace fc {

class Engine;

namespace web {

// Where the page's file system holds the assets (from the data package) and the save folder
// (kept in IndexedDB, read back before main runs).
inline constexpr const char* kAssetRoot = "/assets";
inline constexpr const char* kDataDir = "/save";

// Plays `engine` on the page's canvas: pictures are decoded by the browser first, then frames
// are drawn on requestAnimationFrame while input comes or something is due, and none while
// nothing is. Every change to the save folder is written back to the browser's storage at
// once, and Lasting hears when IndexedDB has kept it. Returns at once (the page goes on after main returns); `engine` must live as long as
// the page. false when the page has no canvas.
// `step`, when given, is each frame's work in place of the engine's own step (it steps the
// engine itself, as a replay does: the real time between frames is then no game time).
bool RunInBrowser(Engine& engine, std::function<void(float dt)> step = nullptr);

// Replays in the page. The page takes a replay from its address (?replay=URL, #replay=...) or a
// picked file into its memory and passes it as --replay; these are the way back.
// A replay the game will not play: the page says so over the game, which plays on as usual.
void SayReplayRefused(const std::string& why);
// Leaves playback: the page opens again as the game (on its record of runs when it came from there).
void LeaveReplay();
// Plays the replay at `path` (relative to the save folder) in the page, in a copy of the game
// that keeps nothing: the page opens again for it.
void WatchReplay(const std::string& path);
// The replay a share may carry: its file in the page's file system, or empty. Asked when the
// player shares.
void SetShareReplay(std::function<std::string()> file);

}  // namespace web
}  // namespace fc
