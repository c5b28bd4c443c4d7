/*
 * Keeps the list of finished runs as JSON in the data folder, with helpers for days, daily seeds
 * and share texts. Load and Add both start from LoadFound, which tries the main file, then the
 * backup, and moves aside those that do not parse. Add then merges the new run, trims the list and
 * writes it back. The reader is strict: one bad field refuses the whole file. What the player
 * should hear waits in one shared notice until TakeNotice empties it.
 */
#include "world/run_record.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/core/json_text.h"
#include "platform/engine.h"
#include "platform/storage/storage.h"
#include "world/my_util.h"

namespace fc {

namespace {

using json = nlohmann::json;

bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// `m` must be 1 to 12, as it indexes the table unchecked; ParseDay tests the month before calling.
int DaysIn(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Leap(y) ? 29 : kDays[m - 1];
}

std::string BackupName() { return std::string(RunRecord::kFileName) + ".bak"; }

std::string& Notice() {
  static std::string notice;
  return notice;
}

// Counts too large for a run of the game are no record this game wrote.
constexpr int64_t kMaxCount = 100000000;

// A missing key passes and leaves `out` at its default; a wrong type, such as 3.0, fails. An
// unsigned number from 2^63 up turns negative as int64_t, so the lower bound refuses it too.
bool Count(const json& j, const char* key, int& out) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_number_integer()) return false;
  const int64_t v = it->get<int64_t>();
  if (v < 0 || v > kMaxCount) return false;
  out = static_cast<int>(v);
  return true;
}

// The limit counts bytes, and `out` is already overwritten when a text is too long, so callers
// must drop the entry on false.
bool Text(const json& j, const char* key, std::string& out, size_t maxBytes) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return out.size() <= maxBytes;
}

// A replay path stays inside the data folder: relative, no "..", no odd bytes.
bool SafeRelativePath(const std::string& p) {
  if (p.empty()) return true;
  if (p.front() == '/' || p.back() == '/') return false;
  size_t start = 0;
  // For "a/b" the parts are "a" (start 0) and "b" (start 2); then start becomes 4, past the size
  // of 3, and the loop ends.
  while (start <= p.size()) {
    const size_t end = std::min(p.find('/', start), p.size());
    const std::string part = p.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return std::all_of(p.begin(), p.end(), [](unsigned char c) { return c > 0x20 && c < 0x7f && c != '\\'; });
}

// All or nothing: a member that is present must be valid, an absent one keeps the default of
// RunEntry, and unknown members are ignored.
std::optional<RunEntry> EntryFrom(const json& j) {
  if (!j.is_object()) return std::nullopt;
  RunEntry e;
  if (!Text(j, "finished", e.finished, 10) || (!e.finished.empty() && !ParseDay(e.finished))) return std::nullopt;
  if (!Text(j, "daily", e.daily, 10) || (!e.daily.empty() && !ParseDay(e.daily))) return std::nullopt;
  if (!Text(j, "replay", e.replay, 256) || !SafeRelativePath(e.replay)) return std::nullopt;
  if (!Count(j, "turns", e.turns) || !Count(j, "maps", e.maps) || !Count(j, "beaten", e.beaten))
    return std::nullopt;
  if (auto it = j.find("at"); it != j.end()) {
    if (!it->is_number_integer()) return std::nullopt;
    e.finishedAt = it->get<int64_t>();
  }
  if (auto it = j.find("seed"); it != j.end()) {
    if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<int64_t>() >= 0)) return std::nullopt;
    e.seed = it->get<uint64_t>();
  }
  for (auto [key, out] : {std::pair{"won", &e.won}, std::pair{"repeat", &e.repeat}}) {
    auto it = j.find(key);
    if (it == j.end()) continue;
    if (!it->is_boolean()) return std::nullopt;
    *out = it->get<bool>();
  }
  return e;
}

// Seed, daily and repeat are left out when unset; EntryFrom gives the same defaults back, so an
// entry survives the round trip.
json EntryJson(const RunEntry& e) {
  json j;
  j["finished"] = e.finished;
  j["at"] = e.finishedAt;
  if (e.seed) j["seed"] = *e.seed;
  if (!e.daily.empty()) j["daily"] = e.daily;
  j["won"] = e.won;
  j["turns"] = e.turns;
  j["maps"] = e.maps;
  j["beaten"] = e.beaten;
  if (e.repeat) j["repeat"] = true;
  j["replay"] = e.replay;
  return j;
}

// Moves a record file that does not read out of the way, as the save's are; an older copy
// goes unless it reads after all or cannot be read.
std::string MoveAside(Storage& storage, const std::string& name) {
  return MyUtil::MoveAsideDamaged(storage, RunRecord::kFileName, name, [&storage](const std::string& older) {
    std::string text;
    const FileRead r = storage.Read(older, RunRecord::kMaxBytes, text);
    return r != FileRead::kUnreadable && !(r == FileRead::kOk && RunRecord::FromJson(text));
  });
}

struct Found {
  std::vector<RunEntry> runs;
  bool mainLoads = false;     // the file at the record's name reads (it may become the backup)
  bool unreadable = false;    // a file stands there that cannot be read: it is never written over
};

// With a damaged main file and a good backup, `runs` comes from the backup and `mainLoads` stays
// false. Files are moved aside only after the search, and a missing file is simply passed over.
Found LoadFound() {
  Storage& storage = Engine::Current().storage;
  Found f;
  std::vector<std::string> damaged;
  for (const std::string& name : {std::string(RunRecord::kFileName), BackupName()}) {
    if (!storage.Present(name)) continue;
    std::string text;
    const FileRead r = storage.Read(name, RunRecord::kMaxBytes, text);
    if (r == FileRead::kUnreadable) {
      f.unreadable = true;
      // Stops here even if a backup exists: `runs` stays empty and Add refuses to write.
      break;
    }
    std::optional<std::vector<RunEntry>> runs;
    if (r == FileRead::kOk) runs = RunRecord::FromJson(text);
    if (runs) {
      f.runs = std::move(*runs);
      f.mainLoads = name == RunRecord::kFileName;
      break;
    }
    damaged.push_back(name);
  }
  for (const std::string& name : damaged) {
    const std::string aside = MoveAside(storage, name);
    // Only the first message is kept, so when both files are damaged the player hears of the main
    // one.
    if (Notice().empty()) Notice() = aside.empty() ? "记录损坏，无法读取" : "记录损坏，已移至\n" + aside;
  }
  if (f.unreadable && Notice().empty()) Notice() = "无法读取记录";
  return f;
}

}  // namespace

std::optional<Day> ParseDay(std::string_view t) {
  // The length is checked first because the indexing below relies on it.
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  auto digits = [&](size_t from, size_t n) {
    int v = 0;
    for (size_t i = from; i < from + n; ++i) {
      // -1 falls below every lower bound tested below, so one stray character refuses the day.
      if (t[i] < '0' || t[i] > '9') return -1;
      v = v * 10 + (t[i] - '0');
    }
    return v;
  };
  Day d{digits(0, 4), digits(5, 2), digits(8, 2)};
  // The month is tested before DaysIn uses it. 2023-02-29 fails, as that February has 28 days;
  // 2024-02-29 passes.
  if (d.year < 1970 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysIn(d.year, d.month))
    return std::nullopt;
  return d;
}

std::string DayText(const Day& d) {
  char buf[16];
  // The remainders cap the width of each number, so even a Day out of range fits the buffer.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year % 10000, d.month % 100, d.day % 100);
  return buf;
}

Day TodayUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // `tm_year` counts from 1900 and `tm_mon` from 0, so 124 and 0 mean January 2024.
  return Day{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday};
}

// 2024-03-05 enters as 20240305. Unsigned overflow wraps by definition, which the mixing relies
// on; changing a constant or shift would give every day another world.
uint64_t DailySeed(const Day& d) {
  uint64_t z = static_cast<uint64_t>(d.year) * 10000 + static_cast<uint64_t>(d.month) * 100 +
               static_cast<uint64_t>(d.day) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Must stay a strict ordering for the sorts: two entries equal in all compared fields give false
// both ways and keep their relative order.
bool RunRecord::Better(const RunEntry& a, const RunEntry& b) {
  if (a.won != b.won) return a.won;
  if (a.won) {
    if (a.turns != b.turns) return a.turns < b.turns;
  } else {
    if (a.maps != b.maps) return a.maps > b.maps;
    if (a.beaten != b.beaten) return a.beaten > b.beaten;
    if (a.turns != b.turns) return a.turns > b.turns;
  }
  return a.finishedAt > b.finishedAt;
}

void RunRecord::Order(std::vector<RunEntry>& runs) { std::stable_sort(runs.begin(), runs.end(), Better); }

void RunRecord::Bound(std::vector<RunEntry>& runs) {
  if (runs.size() > kMaxEntries) {
    // The newest stay whatever they scored, so the run just ended is always in the list.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const RunEntry& a, const RunEntry& b) { return a.finishedAt > b.finishedAt; });
    // With 101 runs, the 50 newest stay in front, the other 51 are sorted by merit and the last of
    // them is dropped. The iterator is valid because kNewestKept is below kMaxEntries.
    auto rest = runs.begin() + static_cast<std::ptrdiff_t>(kNewestKept);
    std::stable_sort(rest, runs.end(), Better);
    runs.resize(kMaxEntries);
  }
  Order(runs);
}

std::string RunRecord::ToJson(const std::vector<RunEntry>& runs) {
  json j;
  j["version"] = 1;
  j["runs"] = json::array();
  for (const RunEntry& e : runs) j["runs"].push_back(EntryJson(e));
  return j.dump(1) + "\n";
}

std::optional<std::vector<RunEntry>> RunRecord::FromJson(std::string_view text) {
  if (text.size() > kMaxBytes) return std::nullopt;
  const json j = ParseJson(text);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  auto version = j.find("version");
  if (version == j.end() || !version->is_number_integer() || version->get<int64_t>() != 1) return std::nullopt;
  auto list = j.find("runs");
  if (list == j.end() || !list->is_array() || list->size() > kMaxEntries) return std::nullopt;
  std::vector<RunEntry> runs;
  for (const json& e : *list) {
    std::optional<RunEntry> r = EntryFrom(e);
    if (!r) return std::nullopt;
    runs.push_back(std::move(*r));
  }
  // The order in the file is not relied on; callers get best first even from a reordered file.
  Order(runs);
  return runs;
}

std::vector<RunEntry> RunRecord::Load() { return LoadFound().runs; }

// `run` is changed for the caller too: its replay may be cleared and its repeat flag set. An
// unreadable file returns before either happens.
bool RunRecord::Add(RunEntry& run) {
  Found f = LoadFound();
  if (f.unreadable) return false;
  // Only what the reader takes back is written: a path it would refuse is no replay.
  if (!SafeRelativePath(run.replay)) run.replay.clear();
  // One run is one entry: a run that ended and went on from a save (a load after a death)
  // ends again in the same replay, cut back to that save, and its latest ending stands.
  if (!run.replay.empty())
    std::erase_if(f.runs, [&run](const RunEntry& e) { return e.replay == run.replay; });
  // Must follow the erase above, or a run's own earlier ending would mark it as a repeat.
  if (!run.daily.empty())
    run.repeat = std::any_of(f.runs.begin(), f.runs.end(), [&](const RunEntry& e) { return e.daily == run.daily; });
  f.runs.push_back(run);
  Bound(f.runs);
  Storage& storage = Engine::Current().storage;
  // `mainLoads` is false when the runs came from the backup, so a main file that did not load
  // never takes the backup's place.
  return storage.WriteAtomicKeeping(kFileName, BackupName(), f.mainLoads, ToJson(f.runs));
}

std::string RunRecord::TakeNotice() { return std::exchange(Notice(), std::string()); }

// Leaves `replay` empty and `repeat` false; Add works out the latter from the stored runs.
RunEntry FinishedRun(const RunOrigin& origin, bool won, int turns, int maps, int beaten) {
  RunEntry e;
  e.finished = DayText(TodayUtc());
  e.finishedAt = static_cast<int64_t>(std::time(nullptr));
  e.seed = origin.seed;
  e.daily = origin.daily;
  e.won = won;
  e.turns = turns;
  e.maps = maps;
  e.beaten = beaten;
  return e;
}

// A daily run can carry a seed as well, so the day is tested first; ShareQuery uses the same
// order.
std::string ShareText(const RunEntry& run) {
  std::string where = !run.daily.empty() ? "今日世界 " + run.daily
                      : run.seed        ? "种子 " + std::to_string(*run.seed)
                                        : "随机世界";
  return "远角 · " + where + " · " + (run.won ? "抵达出口" : "倒下") + " · " + std::to_string(run.turns) + " 回合";
}

std::string ShareQuery(const RunEntry& run) {
  if (!run.daily.empty()) return "?daily=" + run.daily;
  if (run.seed) return "?seed=" + std::to_string(*run.seed);
  return "";
}

}  // namespace fc
