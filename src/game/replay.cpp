/*
 * Writes a run's recording as JSON lines, reads such text back under strict checks, and makes the
 * hashes that identify saves and settings. HeaderLine and EventLine write the keys that Parse and
 * its field readers look up, so a key or unit changed on one side must change on the other. Parse
 * gives the first line that isn't blank to the header checks and every later one to ReadEvent,
 * then checks the order between events itself. A reader may leave its output half filled when it
 * refuses, which does no harm because Parse then drops the whole replay. No state outlives a call,
 * and only SettingsHash touches the disk.
 */
#include "game/replay.h"
#include "world/run_record.h"

#include <algorithm>
#include <charconv>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/json_text.h"
#include "platform/input/input.h"
#include "platform/storage/storage.h"

namespace fc::replay {

namespace {

using nlohmann::json;

// The position is the key's number, so the order matters; replays hold the names. Slot 0 stands
// for no key.
constexpr const char* kKeyNames[] = {"", "Escape", "Enter", "Space", "Left", "Right", "Up", "Down", "Tab"};

// Names are plain ASCII nearly always: those need no escaping and no JSON value made.
std::string Quoted(const std::string& s) {
  // Bytes of 0x80 and up fail this test whether char is signed or not: as negatives they fall
  // below the space, as positives they pass 127. Such text takes the JSON route.
  const bool plain = std::all_of(s.begin(), s.end(), [](char c) { return c >= ' ' && c < 127 && c != '"' && c != '\\'; });
  if (!plain) return json(s).dump();
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  out += s;
  out += '"';
  return out;
}

// A line put together with to_chars: events come every few frames, snprintf is slow.
class Line {
 public:
  Line& Text(std::string_view t) {
    out_ += t;
    return *this;
  }
  Line& Int(long long v) {
    char buf[24];
    // The longest value, -9223372036854775808, takes 20 characters, so the buffer can't run out.
    // to_chars writes no terminator, hence the append up to r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
    return *this;
  }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// FNV-1a: xor first, then multiply. The hash carries over from call to call, so two calls give the
// same result as one over the joined bytes. The loop variable is unsigned because a sign-extended
// byte would flip the upper bits of h as well.
void Fnv(uint64_t& h, std::string_view bytes) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
}

std::string Hex(uint64_t h) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, h);
  return buf;
}

// Reads one field, refusing a wrong type or a value outside [lo, hi].
bool Int(const json& j, const char* key, int64_t lo, int64_t hi, int64_t& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return false;
  // Compared as unsigned before the cast: 18446744073709551615 would otherwise turn into -1 and
  // could pass a range that allows negatives. The cast of hi relies on callers passing one that
  // isn't negative.
  if (it->is_number_unsigned()) {
    const uint64_t u = it->get<uint64_t>();
    if (u > static_cast<uint64_t>(hi)) return false;
    out = static_cast<int64_t>(u);
  } else {
    out = it->get<int64_t>();
  }
  return out >= lo && out <= hi;
}

bool IntField(const json& j, const char* key, int& out, int lo = -1000000, int hi = 1000000) {
  int64_t v = 0;
  if (!Int(j, key, lo, hi, v)) return false;
  // The bounds are ints themselves, so the narrowing loses nothing; out keeps its old value when
  // the field is refused.
  out = static_cast<int>(v);
  return true;
}

bool U64(const json& j, const char* key, uint64_t& out, uint64_t hi = UINT64_MAX) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_unsigned()) {
    // A small non-negative number may come as signed.
    if (it == j.end() || !it->is_number_integer() || it->get<int64_t>() < 0) return false;
  }
  out = it->get<uint64_t>();
  return out <= hi;
}

bool Pair(const json& j, const char* key, int& x, int& y, int bound) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() != 2) return false;
  // Both elements are tested before either is written, so a refused pair leaves x and y as they
  // were.
  for (const auto& v : *it)
    if (!v.is_number_integer() || v.get<int64_t>() < -bound || v.get<int64_t>() > bound) return false;
  x = (*it)[0].get<int>();
  y = (*it)[1].get<int>();
  return true;
}

bool Name(const json& j, const char* key, std::string& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  // The limit counts bytes. The character test below also refuses a space, so a widget called "End
  // Turn" could not be read back.
  if (out.empty() || out.size() > kMaxNameBytes) return false;
  // Names of widgets, keys and hashes: printable ASCII only.
  return std::all_of(out.begin(), out.end(), [](char c) { return c > ' ' && c < 127; });
}

bool ReadClock(const json& j, Clock& c) {
  auto it = j.find("clock");
  if (it == j.end() || !it->is_object()) return false;
  auto num = [&](const char* key, double hi, double& out) {
    auto v = it->find(key);
    if (v == it->end() || !v->is_number()) return false;
    out = v->get<double>();
    return std::isfinite(out) && out >= 0 && out <= hi;
  };
  // Read as a double and narrowed only after the range test. Every member of the clock is
  // required; one missing refuses the whole clock.
  double scale = 0;
  if (!Int(*it, "frames", 0, int64_t{1} << 40, c.frames) || !num("real", 1e10, c.real) || !num("game", 1e10, c.game) ||
      !num("scale", 1000, scale))
    return false;
  c.scale = static_cast<float>(scale);
  return true;
}

std::string ClockText(const Clock& c) {
  char buf[160];
  // Seventeen significant digits bring a double back exactly and nine do so for a float, so the
  // clocks survive the trip through text. The result is a bare member without outer braces or
  // comma, because the header and the load event each embed it.
  std::snprintf(buf, sizeof buf, "\"clock\":{\"frames\":%lld,\"real\":%.17g,\"game\":%.17g,\"scale\":%.9g}",
                static_cast<long long>(c.frames), c.real, c.game, static_cast<double>(c.scale));
  return buf;
}

bool ReadState(const json& j, TurnState& s) {
  return IntField(j, "hp", s.hp) && IntField(j, "food", s.food) && IntField(j, "action", s.action) &&
         Pair(j, "cell", s.cellX, s.cellY, kMaxCell) && Pair(j, "world", s.worldX, s.worldY, kMaxCell);
}

bool ReadEnd(const json& j, EndState& s) {
  // The key "end" both marks the kind of event and holds the outcome's name; the other fields lie
  // beside it, not in a nested object.
  return Name(j, "end", s.end) && IntField(j, "turns", s.turns, 0, 100000000) && IntField(j, "maps", s.maps, 0) &&
         Pair(j, "world", s.worldX, s.worldY, kMaxCell) && IntField(j, "hp", s.hp) && IntField(j, "food", s.food) &&
         IntField(j, "action", s.action);
}

// The random source and the clocks where a save was loaded, and whether the load's tip showed.
bool ReadLoad(const json& j, Event& e) {
  if (!j.is_object() || !U64(j, "seed", e.seed) || !U64(j, "draws", e.draws, kMaxDraws) || !ReadClock(j, e.clock))
    return false;
  // The tip may be left out and then counts as false, but a value that isn't a boolean refuses the
  // load.
  auto tip = j.find("tip");
  if (tip != j.end() && !tip->is_boolean()) return false;
  e.loadTip = tip != j.end() && tip->get<bool>();
  return true;
}

// One event line; false with *why on anything it cannot take.
bool ReadEvent(const json& j, Event& e, std::string& why) {
  int64_t f = 0;
  // The comma form used throughout here sets the reason and then returns false.
  if (!Int(j, "f", 0, kMaxFrame, f)) return why = "a frame missing or out of range", false;
  e.frame = f;
  size_t kinds = 0;
  // Each key found adds one, so a line with both "click" and "tap" counts two and is refused, as
  // is a line with none. Keys outside this list are ignored unless the kind's own reader wants
  // them.
  for (const char* k : {"step", "skip", "click", "tap", "key", "turn", "save", "load", "end"}) kinds += j.contains(k);
  if (kinds != 1) return why = "not one kind of event", false;
  if (auto it = j.find("step"); it != j.end()) {
    if (!it->is_number()) return why = "a frame step that is no number", false;
    const double v = it->get<double>();
    // Written as a negated range so that a NaN, which fails every comparison, would be refused
    // too.
    if (!(v > 0 && v <= 1)) return why = "a frame step out of range", false;
    e.kind = Event::Kind::kStep;
    e.step = static_cast<float>(v);
    return true;
  }
  if (auto it = j.find("skip"); it != j.end()) {
    if (!it->is_number()) return why = "a pause that is no number", false;
    const double v = it->get<double>();
    if (!(v > 0 && v <= 1e7)) return why = "a pause out of range", false;
    e.kind = Event::Kind::kSkip;
    e.skip = v;
    return true;
  }
  if (j.contains("click")) {
    e.kind = Event::Kind::kClick;
    if (!Name(j, "click", e.text)) return why = "a click without a widget's name", false;
    return true;
  }
  if (j.contains("tap")) {
    e.kind = Event::Kind::kTap;
    if (!Pair(j, "tap", e.x, e.y, kMaxCell)) return why = "a tap off any board", false;
    return true;
  }
  if (j.contains("key")) {
    e.kind = Event::Kind::kKey;
    if (!Name(j, "key", e.text) || KeyFromName(e.text) < 0) return why = "an unknown key", false;
    return true;
  }
  if (j.contains("turn")) {
    e.kind = Event::Kind::kTurn;
    if (!IntField(j, "turn", e.turn, 1, 100000000) || !ReadState(j, e.state)) return why = "a malformed turn", false;
    return true;
  }
  if (j.contains("save")) {
    e.kind = Event::Kind::kSave;
    if (!Name(j, "save", e.text)) return why = "a save without its hash", false;
    return true;
  }
  if (auto it = j.find("load"); it != j.end()) {
    e.kind = Event::Kind::kLoad;
    if (!ReadLoad(*it, e)) return why = "a malformed load", false;
    return true;
  }
  // Exactly one kind was found and the other eight have returned, so this is "end". A new kind
  // needs its name in the list above and a branch before this point, or it would be read as an
  // end.
  e.kind = Event::Kind::kEnd;
  if (!ReadEnd(j, e.result)) return why = "a malformed end", false;
  return true;
}

}  // namespace

const char* KeyName(int key) {
  if (key <= 0 || key >= static_cast<int>(std::size(kKeyNames))) return "";
  return kKeyNames[key];
}

int KeyFromName(std::string_view name) {
  // Starts at 1 so that an empty name gives -1 and does not match the empty slot 0.
  for (int i = 1; i < static_cast<int>(std::size(kKeyNames)); ++i)
    if (name == kKeyNames[i]) return i;
  return -1;
}

std::string HeaderLine(const Replay& r) {
  // The line carries no newline; whoever writes it adds one. The world and the day appear only
  // when the run has them, and Parse takes their absence as none.
  return "{\"replay\":" + std::to_string(r.format) + ",\"version\":" + Quoted(r.version) +
         ",\"settings\":" + Quoted(r.settings) + ",\"seed\":" + std::to_string(r.seed) +
         ",\"draws\":" + std::to_string(r.draws) + ",\"lead\":" + std::to_string(r.lead) + "," + ClockText(r.clock) +
         (r.world ? ",\"world\":" + std::to_string(*r.world) : std::string()) +
         (r.daily.empty() ? std::string() : ",\"daily\":" + Quoted(r.daily)) + "}";
}

std::string EventLine(const Event& e) {
  char buf[256];
  const long long f = static_cast<long long>(e.frame);
  switch (e.kind) {
    case Event::Kind::kStep:
      // A step of one sixtieth is written as 0.0166666675, which reads back as the very same
      // float; fewer digits could make playback's time drift from the recording.
      std::snprintf(buf, sizeof buf, "{\"f\":%lld,\"step\":%.9g}", f, static_cast<double>(e.step));
      return buf;
    case Event::Kind::kSkip:
      std::snprintf(buf, sizeof buf, "{\"f\":%lld,\"skip\":%.17g}", f, e.skip);
      return buf;
    case Event::Kind::kClick: return Line().Text("{\"f\":").Int(f).Text(",\"click\":").Text(Quoted(e.text)).Text("}").Take();
    case Event::Kind::kTap:
      return Line().Text("{\"f\":").Int(f).Text(",\"tap\":[").Int(e.x).Text(",").Int(e.y).Text("]}").Take();
    case Event::Kind::kKey: return "{\"f\":" + std::to_string(f) + ",\"key\":" + Quoted(e.text) + "}";
    case Event::Kind::kTurn: {
      const TurnState& s = e.state;
      return Line()
          .Text("{\"f\":").Int(f).Text(",\"turn\":").Int(e.turn).Text(",\"hp\":").Int(s.hp)
          .Text(",\"food\":").Int(s.food).Text(",\"action\":").Int(s.action).Text(",\"cell\":[").Int(s.cellX)
          .Text(",").Int(s.cellY).Text("],\"world\":[").Int(s.worldX).Text(",").Int(s.worldY).Text("]}")
          .Take();
    }
    case Event::Kind::kSave: return "{\"f\":" + std::to_string(f) + ",\"save\":" + Quoted(e.text) + "}";
    case Event::Kind::kLoad:
      return "{\"f\":" + std::to_string(f) + ",\"load\":{\"seed\":" + std::to_string(e.seed) +
             ",\"draws\":" + std::to_string(e.draws) + ",\"tip\":" + (e.loadTip ? "true" : "false") + "," +
             ClockText(e.clock) + "}}";
    case Event::Kind::kEnd: {
      const EndState& s = e.result;
      // Only the numbers go through the fixed buffer, where they fit with room to spare. The
      // outcome's name has no length limit here and snprintf would cut it off, so it is joined on
      // as a string.
      std::snprintf(buf, sizeof buf,
                    ",\"turns\":%d,\"maps\":%d,\"world\":[%d,%d],\"hp\":%d,\"food\":%d,\"action\":%d}", s.turns, s.maps,
                    s.worldX, s.worldY, s.hp, s.food, s.action);
      return "{\"f\":" + std::to_string(f) + ",\"end\":" + Quoted(s.end) + buf;
    }
  }
  // Reached only with a kind outside the enum; Parse would refuse this line for its missing frame.
  return "{}";
}

std::optional<Replay> Parse(std::string_view text, std::string* error) {
  auto fail = [&](size_t line, const std::string& why) -> std::optional<Replay> {
    if (error) *error = line ? "line " + std::to_string(line) + ": " + why : why;
    return std::nullopt;
  };
  if (text.size() > kMaxBytes) return fail(0, "larger than a replay can be");
  Replay r;
  size_t pos = 0, lineNo = 0;
  bool ended = false, header = false;
  int lastTurn = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    // A last line without a newline still counts: nl becomes the text's size and pos ends one past
    // it, which stops the loop. Blank lines are counted as well, so reported numbers match what an
    // editor shows.
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    // Tested before the JSON parser runs, which bounds the work and the nesting one line can
    // cause.
    if (line.size() > kMaxLineBytes) return fail(lineNo, "a line too long");
    const json j = ParseJson(line);
    if (j.is_discarded() || !j.is_object()) return fail(lineNo, "not a JSON object");
    if (!header) {
      header = true;
      int64_t format = 0;
      if (!Int(j, "replay", 0, 1000000, format)) return fail(lineNo, "not a replay");
      // Checked ahead of the other fields, so a replay of another format is named as such and not
      // called malformed.
      if (format != kFormat) return fail(lineNo, "a replay of format " + std::to_string(format) + ", this game reads " +
                                                     std::to_string(kFormat));
      if (!Name(j, "version", r.version) || !Name(j, "settings", r.settings) || !U64(j, "seed", r.seed) ||
          !U64(j, "draws", r.draws, kMaxDraws) || !Int(j, "lead", 0, kMaxFrame, r.lead) || !ReadClock(j, r.clock))
        return fail(lineNo, "a malformed header");
      if (j.contains("world")) {
        uint64_t world = 0;
        if (!U64(j, "world", world)) return fail(lineNo, "a malformed header");
        r.world = world;
      }
      if (j.contains("daily") && (!Name(j, "daily", r.daily) || !ParseDay(r.daily)))
        return fail(lineNo, "a malformed header");
      continue;
    }
    // Blank lines were skipped above, so they may follow the end; any other line may not. A text
    // that stops without an end event is accepted.
    if (ended) return fail(lineNo, "something after the end");
    if (r.events.size() >= kMaxEvents) return fail(lineNo, "too many events");
    Event e;
    std::string why;
    if (!ReadEvent(j, e, why)) return fail(lineNo, why);
    // Equal frames are allowed: several events may fall in one frame and keep the order of their
    // lines.
    if (!r.events.empty() && e.frame < r.events.back().frame) return fail(lineNo, "a frame before the one above it");
    if (e.kind == Event::Kind::kTurn) {
      // Turns must rise but may skip numbers: 1 then 3 passes, 3 then 3 does not. After turns 4
      // and 5, a load lets 4 come again, while frames must go on rising or stay level even across
      // it.
      if (e.turn <= lastTurn) return fail(lineNo, "a turn out of order");
      lastTurn = e.turn;
    }
    if (e.kind == Event::Kind::kLoad) lastTurn = 0;  // a load goes back to a save: its turns come again
    ended = e.kind == Event::Kind::kEnd;
    r.events.push_back(std::move(e));
  }
  if (!header) return fail(0, "empty");
  return r;
}

std::string HashBytes(std::string_view bytes) {
  // A save is hashed at every save of a game: four words of eight bytes a step, not one byte.
  static_assert(std::endian::native == std::endian::little, "words are read as little-endian");
  constexpr uint64_t kMul = 0xff51afd7ed558ccdull;
  // The length goes into the start value because the tail is padded with zeros: "a" alone and "a"
  // followed by a zero byte load the same word, and only their lengths tell them apart.
  uint64_t lane[4] = {0x9e3779b97f4a7c15ull ^ bytes.size(), 0x6a09e667f3bcc908ull, 0xbb67ae8584caa73bull,
                      0x3c6ef372fe94f82bull};
  const char* p = bytes.data();
  size_t left = bytes.size();
  for (; left >= 32; p += 32, left -= 32) {
    uint64_t w[4];
    // Copied with memcpy because the bytes may begin at any address, where reading through a
    // uint64_t pointer would be undefined.
    std::memcpy(w, p, 32);
    // Both uses of lane[i] on the right see the value from before this step.
    for (int i = 0; i < 4; ++i) lane[i] = ((lane[i] ^ w[i]) * kMul) ^ (lane[i] >> 29);
  }
  // The differing odd factors make each lane's position count; with a plain xor, two lanes could
  // trade values unnoticed.
  uint64_t h = lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7);
  // Takes what is left after the 32-byte steps: of 70 bytes, 64 went above and one round here
  // takes the last 6. p must advance before left shrinks, since both use the same minimum.
  for (; left > 0; p += std::min<size_t>(8, left), left -= std::min<size_t>(8, left)) {
    uint64_t w = 0;
    std::memcpy(&w, p, std::min<size_t>(8, left));
    h = (h ^ w) * kMul;
    h ^= h >> 32;
  }
  // Shifts and a multiply spread the high bits into the low ones. Changing any step or constant
  // here makes hashes in replays already written stop matching.
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return Hex(h);
}

namespace {

namespace fs = std::filesystem;

// The .json files under `dir` as a recursive directory walk finds them (links to folders are
// not followed; the walk ends at the first folder it cannot read), by hand: the library's
// recursive walk is a good part of its file system code in the page.
bool AddJsonFiles(const fs::path& dir, std::vector<fs::path>& files) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec, so an entry whose type can't be read is passed over without ending the
    // walk.
    std::error_code kind;
    if (it->is_directory(kind) && !it->is_symlink(kind)) {
      if (!AddJsonFiles(it->path(), files)) return false;
    } else if (it->is_regular_file(kind) && it->path().extension() == ".json") {
      files.push_back(it->path());
    }
  }
  return !ec;
}

}  // namespace

std::string SettingsHash(const std::filesystem::path& assetRoot) {
  // The settings and every definition the game reads: their names and bytes, in name order.
  std::vector<fs::path> files;
  std::error_code ec;
  // With an error code the test returns false and does not throw, so a missing settings file is
  // simply left out of the hash. A folder that is missing or can't be fully read likewise adds
  // just the files found so far, as AddJsonFiles' result is not used.
  if (fs::is_regular_file(assetRoot / "MyData.json", ec)) files.push_back(assetRoot / "MyData.json");
  for (const char* dir : {"FloorsData", "ItemsData", "LandmarksData", "RolesData", "WallsData", "WeathersData"})
    AddJsonFiles(assetRoot / dir, files);
  // Directory iteration has no fixed order, so without the sort the same files could hash
  // differently on two machines.
  std::sort(files.begin(), files.end());
  uint64_t h = 14695981039346656037ull;
  for (const fs::path& p : files) {
    // The path is taken relative to the asset root and with forward slashes, so neither the
    // install folder nor the platform's separator changes the hash, while renaming a file does.
    Fnv(h, p.lexically_relative(assetRoot).generic_string());
    std::string bytes;  // a file that cannot be read counts as empty
    ReadRegularFile(p, std::numeric_limits<size_t>::max(), true, bytes);
    Fnv(h, bytes);
  }
  return Hex(h);
}

}  // namespace fc::replay
