#pragma once
// A run's replay: what reached the game, frame by frame, as versioned JSON lines
// (docs/replay.md). Reading takes text from anywhere: every size, count and value is bounded,
// and what does not fit is refused with a reason, never half read.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fc::replay {

inline constexpr int kFormat = 1;
inline constexpr size_t kMaxBytes = 16u << 20;     // one run's file, whatever it holds
inline constexpr size_t kMaxLineBytes = 4096;
inline constexpr size_t kMaxEvents = 1u << 20;
inline constexpr int64_t kMaxFrame = int64_t{60} * 60 * 60 * 24;  // a day of frames at 60 a second
inline constexpr size_t kMaxNameBytes = 64;
inline constexpr int kMaxCell = 4096;  // a board cell's coordinate, either way
inline constexpr uint64_t kMaxDraws = uint64_t{1} << 40;
inline constexpr const char* kFolder = "replays";
inline constexpr int kKeptRuns = 50;

// What a turn's end looked like, so a replay that parts from its recording says where.
struct TurnState {
  int hp = 0, food = 0, action = 0;
  int cellX = 0, cellY = 0;    // the player's cell
  int worldX = 0, worldY = 0;  // the map of the world it is on
  bool operator==(const TurnState&) const = default;
};

// How the run ended, as the result line tells it.
struct EndState {
  std::string end;  // "won", "dead", "turn_limit", "left", ...
  int turns = 0, maps = 0;
  int worldX = 0, worldY = 0;
  int hp = 0, food = 0, action = 0;
  bool operator==(const EndState&) const = default;
};

// The engine's clocks where a game began or a load came: timed waits and the one-intent
// windows of presses read them, so playback puts them back.
struct Clock {
  int64_t frames = 0;
  double real = 0, game = 0;
  float scale = 1;
};

struct Event {
  enum class Kind { kStep, kSkip, kClick, kTap, kKey, kTurn, kSave, kLoad, kEnd };
  Kind kind = Kind::kClick;
  int64_t frame = 0;  // applied before this frame's step
  std::string text;   // kClick: the widget's name; kKey: the key; kSave: the save's hash
  float step = 0;     // kStep: each frame's real seconds from here on
  double skip = 0;    // kSkip: real seconds that passed without a frame
  int x = 0, y = 0;   // kTap: the cell
  int turn = 0;       // kTurn: its number, from 1
  TurnState state;    // kTurn
  uint64_t seed = 0, draws = 0;  // kLoad: the random source as the load found it
  bool loadTip = false;          // kLoad: a load in the game (it says 读取成功), not the menu's
  Clock clock;                   // kLoad
  EndState result;               // kEnd
};

struct Replay {
  int format = kFormat;
  std::string version;   // the game's
  std::string settings;  // SettingsHash of the definitions played with
  uint64_t seed = 0, draws = 0;  // the random source as the new game found it
  int64_t lead = 0;  // frames of the run before the game began (the menu)
  std::optional<uint64_t> world;  // the seed the new game's save names as its world's
  std::string daily;              // YYYY-MM-DD when it was a day's world
  Clock clock;
  std::vector<Event> events;
};

std::string HeaderLine(const Replay& r);
std::string EventLine(const Event& e);

// The whole text, header first. Refuses (nothing, *error saying why) anything malformed,
// out of bounds, out of order or of another format.
std::optional<Replay> Parse(std::string_view text, std::string* error);

// A hash of the settings and every definition under the asset root, as 16 hex digits.
std::string SettingsHash(const std::filesystem::path& assetRoot);

// A quick hash of bytes (a save file's), as 16 hex digits: the same on every build.
std::string HashBytes(std::string_view bytes);

const char* KeyName(int key);  // a fc::Key as text; "" for none
int KeyFromName(std::string_view name);  // -1 for none

}  // namespace fc::replay
