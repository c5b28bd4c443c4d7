#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fc::app {

// Ceilings of the counting flags: a typo of a few more zeros is refused, not run for days.
inline constexpr int kMaxGames = 10000;
inline constexpr int kMaxFrames = 36000;  // ten minutes of game time

struct Options {
  bool help = false, version = false;
  bool headless = false, autoplay = false, continueGame = false;
  int games = 1;
  int maxTurns = 600;
  std::optional<uint64_t> seed;
  std::string daily;  // "YYYY-MM-DD": that day's world (its seed goes in `seed` too)
  std::string dataDir, assets;
  std::string screenshot;  // PNG path
  std::string scene = "Main";
  int frames = 2;
  int width = 1080, height = 2160;
  std::string show;                 // a panel to open for a screenshot
  std::optional<int> worldX, worldY;  // world cell for a screenshot
  int tutorialStep = 0;
  std::string replay;    // a run's replay to play back
  std::string renderer;  // "software" or "accelerated"; empty: chosen by the machine
  std::vector<std::string> errors;
};

// Never throws; unknown or malformed arguments land in `errors`.
Options ParseOptions(const std::vector<std::string>& args);
const char* HelpText();

}  // namespace fc::app
