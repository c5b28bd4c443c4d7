#pragma once
// What the rest of the program may use of the browser backend. Includes no emscripten header.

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
bool RunInBrowser(Engine& engine);

}  // namespace web
}  // namespace fc
