// Every flag takes exactly what it can use: a missing, empty or out-of-range value is refused
// with exit 2 and a message naming the flag, before anything runs.
#include <gtest/gtest.h>

#include "app/app_run.h"
#include "app/options.h"
#include "support/temp_dir.h"
#include "world/run_record.h"

namespace fc {
namespace {

using test::RunApp;

// Each case goes through the whole program, so it checks the exit code and the printed text as
// well as the parsing.
TEST(CommandLine, BadValuesAreRefusedWithExitTwoAndTheFlagNamed) {
  test::TempDir dir;
  const std::string png = (dir.path() / "x.png").string();
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Several cases sit one step past a limit: 18446744073709551616 is 2^64, one more than 64 bits
  // hold, and 10001 games is one more than the 10000 accepted below. Others check the form: a flag
  // that follows another flag is not taken as its value, 2026 has no 29 February, and 2026-1-01
  // lacks a month digit.
  const Case cases[] = {
      {{"--screenshot", ""}, "--screenshot needs a value"},
      {{"--screenshot"}, "--screenshot needs a value"},
      {{"--screenshot", "--seed", "1"}, "--screenshot needs a value"},
      {{"--data-dir", "", "--screenshot", png}, "--data-dir needs a value"},
      {{"--assets", ""}, "--assets needs a value"},
      {{"--seed"}, "--seed needs a value"},
      {{"--seed", ""}, "--seed needs a value"},
      {{"--seed", "-1"}, "--seed: not a valid number"},
      {{"--seed", "+1"}, "--seed: not a valid number"},
      {{"--seed", " 1"}, "--seed: not a valid number"},
      {{"--seed", "18446744073709551616"}, "--seed: not a valid number"},
      {{"--seed", "0x10"}, "--seed: not a valid number"},
      {{"--games", "0"}, "--games: not a valid number"},
      {{"--games", "10001"}, "--games: not a valid number"},
      {{"--games", "100000"}, "--games: not a valid number"},
      {{"--games", "2.5"}, "--games: not a valid number"},
      {{"--frames", "0"}, "--frames: not a valid number"},
      {{"--frames", "99999999999"}, "--frames: not a valid number"},
      {{"--width", "63"}, "--width: not a valid number"},
      {{"--world", "2147483647,2147483647x"}, "--world: expected X,Y"},
      {{"--world", "-1,0"}, "--world: expected X,Y"},
      {{"--world", "1"}, "--world: expected X,Y"},
      {{"--world", "1,"}, "--world: expected X,Y"},
      {{"--world", "99999999999,0"}, "--world: expected X,Y"},
      {{"--headless"}, "--headless goes with --autoplay"},
      {{"--autoplay", "--screenshot", png}, "pick one"},
      {{"--bogus"}, "unknown argument: --bogus"},
      {{"--daily", "2026-02-29"}, "--daily: expected a real day"},
      {{"--daily", "2026-13-01"}, "--daily: expected a real day"},
      {{"--daily", "2026-1-01"}, "--daily: expected a real day"},
      {{"--daily", "1969-12-31"}, "--daily: expected a real day"},
      {{"--daily", "today"}, "--daily: expected a real day"},
      {{"--daily"}, "--daily needs a value"},
      {{"--daily", "2026-12-26", "--seed", "3"}, "pick one"},
  };
  for (const Case& k : cases) {
    // Brackets make empty and padded values visible in a failure: {"--seed", " 1"} is traced as
    // "[--seed] [ 1] ".
    std::string line;
    for (const auto& a : k.args) line += "[" + a + "] ";
    SCOPED_TRACE(line);
    test::RunResult r = RunApp(k.args);
    EXPECT_EQ(r.code, 2);
    // A substring match, so the program may print more around the message.
    EXPECT_NE(r.err.find(k.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  // Checked once after the loop, since nothing deletes the picture in between: a file written by
  // any case that names this path would still be there.
  EXPECT_FALSE(std::filesystem::exists(png)) << "nothing ran";
}

// Only parses, so the largest values can be tried without playing 10000 games.
TEST(CommandLine, GoodValuesAtTheirLimitsPass) {
  app::Options o = app::ParseOptions({"--seed", "18446744073709551615", "--games", "10000", "--frames", "36000",
                                      "--world", "6,9", "--headless", "--autoplay"});
  // The streamed front() is evaluated only when the check fails, and then the list has at least
  // one entry.
  EXPECT_TRUE(o.errors.empty()) << o.errors.front();
  EXPECT_EQ(o.seed, 18446744073709551615ull);
  EXPECT_EQ(o.games, app::kMaxGames);
  EXPECT_EQ(o.frames, app::kMaxFrames);
  EXPECT_EQ(o.worldX, 6);
  EXPECT_EQ(o.worldY, 9);
}

TEST(CommandLine, ADayNamesItsWorldsSeed) {
  const app::Options o = app::ParseOptions({"--daily", "2024-02-29"});
  // 2024 is a leap year, so this 29 February is real, unlike the one in 2026 refused above. It has
  // to be an ASSERT: the checks below mean nothing if parsing failed.
  ASSERT_TRUE(o.errors.empty()) << o.errors.front();
  EXPECT_EQ(o.daily, "2024-02-29");
  EXPECT_EQ(o.seed, DailySeed(Day{2024, 2, 29}));
}

TEST(CommandLine, AWorldCellOutsideTheWorldIsRefusedOnceTheWorldsSizeIsKnown) {
  test::TempDir dir;
  const std::string png = (dir.path() / "x.png").string();
  // Cells count from 0, so in 7 x 10 maps the last one is 6,9. "7,0" and "0,10" are each one past
  // an edge, and 2147483647 is the largest 32-bit int, where adding one before comparing would
  // overflow.
  for (const char* cell : {"7,0", "0,10", "2147483647,2147483647", "2147483647,0"}) {
    SCOPED_TRACE(cell);
    test::RunResult r = RunApp({"--screenshot", png, "--world", cell});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("outside the world of 7 x 10 maps"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(png));
  }
  // The loop showed that no picture exists yet, so the file found here comes from this run.
  test::RunResult corner = RunApp({"--screenshot", png, "--world", "6,9"});
  EXPECT_EQ(corner.code, 0) << corner.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(png));
}

}  // namespace
}  // namespace fc
