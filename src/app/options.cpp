/*
 * Turns the argument words into an Options value, gathering complaints in its errors list instead
 * of stopping at the first. Reader walks the words once and fills the fields; CheckTogether then
 * judges the combinations, so the order of flags does not matter to it. Fields may hold defaults
 * or a refused word after an error, so callers must look at errors before acting on the rest.
 */
#include "app/options.h"

#include <charconv>

#include "world/run_record.h"

namespace fc::app {

namespace {
// The whole word must be the number: from_chars stops at the first foreign character, so "12x"
// leaves p short of the end and fails. Empty words, leading spaces, a plus sign and overflow fail
// too.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Reads the words one flag at a time, each taking its value from the words after it.
class Reader {
 public:
  Reader(const std::vector<std::string>& args, Options& o) : args_(args), o_(o) {}

  void ReadAll() {
    // Value moves i_ onto the word it takes, and the loop's increment then steps past it. For
    // "--games 3 --headless", i_ goes 0, 1 (the value), 2.
    for (i_ = 0; i_ < args_.size(); ++i_) ReadFlag(args_[i_]);
  }

 private:
  // An empty word or the next flag is no value: "--screenshot --seed 1" must not write "--seed".
  bool Value(const std::string& flag, std::string& dst) {
    // rfind from position 0 is a prefix test. A single dash still counts as a value, so "-5" gets
    // as far as the number checks.
    if (i_ + 1 >= args_.size() || args_[i_ + 1].empty() || args_[i_ + 1].rfind("--", 0) == 0) {
      o_.errors.push_back(flag + " needs a value");
      // Skip the empty word along with its flag, or ReadFlag would report it again as an unknown
      // argument. A following flag stays put, to be read in its own right.
      if (i_ + 1 < args_.size() && args_[i_ + 1].empty()) ++i_;
      return false;
    }
    dst = args_[++i_];
    return true;
  }

  // Both bounds are inclusive. The number is read as long long and checked before the cast, so a
  // value too big for T is refused by `hi` rather than wrapped. On any error dst keeps its earlier
  // value.
  template <class T>
  void Number(const std::string& flag, T& dst, long long lo, long long hi) {
    std::string v;
    if (!Value(flag, v)) return;
    long long n = 0;
    if (!ParseNumber(v, n) || n < lo || n > hi) {
      o_.errors.push_back(flag + ": not a valid number: " + v);
      return;
    }
    dst = static_cast<T>(n);
  }

  // `a` refers to the word in args_, so it still names the flag after Value has moved i_. A flag
  // given twice overwrites its field, and the last good value wins.
  void ReadFlag(const std::string& a) {
    Options& o = o_;
    if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--headless") o.headless = true;
    else if (a == "--autoplay") o.autoplay = true;
    else if (a == "--continue") o.continueGame = true;
    else if (a == "--games") Number(a, o.games, 1, kMaxGames);
    else if (a == "--max-turns") Number(a, o.maxTurns, 1, 1000000);
    else if (a == "--seed") ReadSeed();
    else if (a == "--daily") ReadDaily();
    else if (a == "--data-dir") Value(a, o.dataDir);
    else if (a == "--assets") Value(a, o.assets);
    else if (a == "--screenshot") Value(a, o.screenshot);
    else if (a == "--replay") Value(a, o.replay);
    else if (a == "--scene") Value(a, o.scene);
    else if (a == "--frames") Number(a, o.frames, 1, kMaxFrames);
    else if (a == "--width") Number(a, o.width, 64, 8192);
    else if (a == "--height") Number(a, o.height, 64, 8192);
    else if (a == "--show") Value(a, o.show);
    else if (a == "--tutorial-step") Number(a, o.tutorialStep, 0, 13);
    else if (a == "--renderer") {
      // Value comes first so that a missing word yields one error, not two.
      if (Value(a, o.renderer) && o.renderer != "software" && o.renderer != "accelerated")
        o.errors.push_back("--renderer: expected software or accelerated: " + o.renderer);
    } else if (a == "--world") ReadWorld();
    else o.errors.push_back("unknown argument: " + a);
  }

  void ReadSeed() {
    std::string v;
    if (!Value("--seed", v)) return;
    // Parsed as uint64_t instead of through Number, whose long long would refuse the upper half of
    // the range: 18446744073709551615 is a good seed, -1 is not.
    uint64_t n = 0;
    if (ParseNumber(v, n)) o_.seed = n;
    else o_.errors.push_back("--seed: not a valid number: " + v);
  }

  void ReadDaily() {
    std::string v;
    if (!Value("--daily", v)) return;
    // Only a day that ParseDay accepts is stored; CheckTogether relies on this when it
    // dereferences the same parse.
    if (ParseDay(v)) o_.daily = v;
    else o_.errors.push_back("--daily: expected a real day as YYYY-MM-DD (from 1970-01-01): " + v);
  }

  void ReadWorld() {
    std::string v;
    if (!Value("--world", v)) return;
    // Splits at the first comma: "3,4" gives 3 and 4, while "3,4,5" leaves "4,5", which is no
    // number. "3," leaves an empty second half, which fails as well.
    auto comma = v.find(',');
    int x = 0, y = 0;
    // The world's size comes with the settings; here only whole, non-negative cells pass.
    if (comma == std::string::npos || !ParseNumber(v.substr(0, comma), x) || !ParseNumber(v.substr(comma + 1), y) ||
        x < 0 || y < 0) {
      o_.errors.push_back("--world: expected X,Y (whole numbers from 0): " + v);
      return;
    }
    // Set only after both halves passed, so the two coordinates are present together or not at
    // all.
    o_.worldX = x;
    o_.worldY = y;
  }

  const std::vector<std::string>& args_;
  Options& o_;
  size_t i_ = 0;
};

// Flags that each read well alone but name two runs, or half of one, together.
void CheckTogether(Options& o) {
  if (!o.daily.empty()) {
    // Tests whether a seed was given, not its value, so --seed 0 conflicts as well. This must wait
    // until all words are read, since --seed may come after --daily.
    if (o.seed) o.errors.push_back("--daily and --seed both name a world: pick one");
    else o.seed = DailySeed(*ParseDay(o.daily));
  }
  if (o.autoplay && !o.screenshot.empty()) o.errors.push_back("--autoplay and --screenshot are two runs: pick one");
  if (!o.replay.empty() && (o.autoplay || !o.screenshot.empty()))
    o.errors.push_back("--replay plays a recorded game: not with --autoplay or --screenshot");
  if (o.headless && !o.autoplay && o.screenshot.empty() && o.replay.empty())
    o.errors.push_back("--headless goes with --autoplay or --replay");
  // Without a named folder the bot plays in a fresh scratch folder, where nothing is saved yet;
  // a screenshot never reads (nor tidies) the player's own save.
  if (o.continueGame && o.dataDir.empty())
    o.errors.push_back("--continue needs --data-dir: neither the bot nor a screenshot touches the player's own save");
}
}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  Reader(args, o).ReadAll();
  // Runs even when reading failed, so one command line can report bad words and bad combinations
  // together.
  CheckTogether(o);
  return o;
}

// One string literal joined from its pieces: callers must not free it. Nothing ties it to
// ReadFlag, so a new flag or changed default needs its line edited here by hand.
const char* HelpText() {
  return "Far Corner: a turn-based survival game.\n"
         "\n"
         "usage:\n"
         "  farcorner                        play in a window\n"
         "  farcorner --data-dir DIR         keep saves and preferences in DIR\n"
         "  farcorner --assets DIR           read the game's assets from DIR\n"
         "  farcorner --seed N               repeatable randomness\n"
         "  farcorner --daily YYYY-MM-DD     start the daily world of that day (UTC)\n"
         "  farcorner --renderer software|accelerated\n"
         "                                   how the window draws (default: software where the\n"
         "                                   machine has no GPU to draw with)\n"
         "  farcorner --headless --autoplay [--games K] [--seed N | --daily D] [--max-turns T]\n"
         "            [--data-dir DIR [--continue]]\n"
         "                                   a bot plays whole games through taps, no window;\n"
         "                                   one JSON line per game on stdout; it plays in a\n"
         "                                   scratch folder unless --data-dir names one\n"
         "  farcorner --replay FILE [--headless]\n"
         "                                   watch a recorded game (its data folder's replays/);\n"
         "                                   headless, print its result line as --autoplay does\n"
         "  farcorner --screenshot FILE [--scene NAME] [--seed N] [--frames F]\n"
         "            [--width W] [--height H] [--world X,Y] [--tutorial-step N]\n"
         "            [--data-dir DIR --continue]  (the game of DIR's save)\n"
         "            [--show menu|settings|leave|leave-unsaved|load-unsaved|map|map-tour|nextmap|\n"
         "                   nextmap-short|tip|win|gameover|danger|lethal|summary|preview|cursor|\n"
         "                   blows|tutorial-question|overwrite-question|\n"
         "                   records (with --scene Records)]\n"
         "                                   render one frame headless to a PNG\n"
         "  farcorner --help | --version\n";
}

}  // namespace fc::app
