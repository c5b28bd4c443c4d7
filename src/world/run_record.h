#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

// A calendar day, as the daily world names it.
struct Day {
  int year = 0, month = 0, day = 0;
  friend bool operator==(const Day&, const Day&) = default;
};

// "YYYY-MM-DD" of a real day from 1970 to 9999, or nothing.
std::optional<Day> ParseDay(std::string_view text);
std::string DayText(const Day& d);
// Today by the UTC clock: everyone plays the same world whatever their time zone.
Day TodayUtc();
// The seed of a day's world: YYYYMMDD through one splitmix64 round (docs/daily.md). Plain
// 64-bit integer arithmetic, so every compiler and the page agree.
uint64_t DailySeed(const Day& d);

// How a run began: the seed its world was drawn from (known for every game begun from the
// menu), and the day when it is a daily world.
struct RunOrigin {
  std::optional<uint64_t> seed;
  std::string daily;  // "YYYY-MM-DD", empty when not a daily world
};

// One finished run.
struct RunEntry {
  std::string finished;  // the UTC day it ended, "YYYY-MM-DD"
  int64_t finishedAt = 0;  // seconds since 1970 (UTC); orders runs of one day
  std::optional<uint64_t> seed;
  std::string daily;
  bool won = false;
  int turns = 0, maps = 0, beaten = 0;
  bool repeat = false;   // a daily world finished again after its day's run
  std::string replay;    // path of its replay relative to the data folder; empty when none
  friend bool operator==(const RunEntry&, const RunEntry&) = default;
};

// The file of finished runs, beside the save with the save's rules: written atomically, the
// old whole file kept as "<file>.bak", a file that does not read moved aside as
// "<file>.damaged-<UTC time>" (the player is told once) and never in the game's way.
class RunRecord {
 public:
  static constexpr const char* kFileName = "records.json";
  static constexpr size_t kMaxBytes = size_t{256} << 10;
  // Kept: the newest kNewestKept runs, and the best of the rest up to kMaxEntries.
  static constexpr size_t kMaxEntries = 100;
  static constexpr size_t kNewestKept = 50;

  // Best first: wins before deaths; wins by fewer turns; deaths by more maps, then more
  // enemies beaten, then more turns; then the newest.
  static bool Better(const RunEntry& a, const RunEntry& b);
  static void Order(std::vector<RunEntry>& runs);
  // Orders and trims to the bounds above.
  static void Bound(std::vector<RunEntry>& runs);

  static std::string ToJson(const std::vector<RunEntry>& runs);
  // Nothing when the text is not a record file this game writes (or past the bounds).
  static std::optional<std::vector<RunEntry>> FromJson(std::string_view text);

  // The runs kept in the data folder, best first; a damaged file is moved aside here.
  static std::vector<RunEntry> Load();
  // Adds a finished run and writes the file, marking `run` a repeat when its day's world
  // was finished before; an entry of the same replay (the same run, ended before a load
  // went back) gives way to it. False when it could not be kept (a file that cannot be read stays
  // untouched).
  static bool Add(RunEntry& run);
  // What the last load found that the player should be told, once; empty when nothing.
  static std::string TakeNotice();
};

// The end of the run in hand, for the record: called once when it is won or lost.
RunEntry FinishedRun(const RunOrigin& origin, bool won, int turns, int maps, int beaten);

// A short line to share a finished run, and the page's link to the same world (no host).
std::string ShareText(const RunEntry& run);
std::string ShareQuery(const RunEntry& run);

}  // namespace fc
