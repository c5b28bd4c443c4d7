// The record of finished runs and the daily world's seed: what the file keeps, in which
// order, within which bounds, and what a damaged file costs (nothing but itself).
#include "world/run_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/storage/storage.h"
#include "world/save_data.h"
#include "world/save_file.h"
#include "world_env.h"

namespace fc {
namespace {

using test::WorldEnv;

// The at value serves as the run's identity in these tests: it becomes both finishedAt and the
// seed, so an entry can be recognised after sorting or reloading. The daily field is left unset,
// which makes the run an ordinary one until a test fills it in.
RunEntry Finished(bool won, int turns, int maps, int beaten, int64_t at) {
  RunEntry e;
  e.finished = "2026-12-26";
  e.finishedAt = at;
  e.seed = static_cast<uint64_t>(at);
  e.won = won;
  e.turns = turns;
  e.maps = maps;
  e.beaten = beaten;
  return e;
}

// Searching backwards from position 0 can match only at the very start, so this tests for a
// prefix. Directory order is unspecified, so callers rely on the number of names or on a single
// one.
std::vector<std::string> Files(const std::filesystem::path& dir, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) names.push_back(e.path().filename().string());
  return names;
}

// The seeds are the formula's, worked out apart from the game (docs/daily.md): a build whose
// integer arithmetic differed would give another world for the same day.
TEST(DailyWorld, EachDayHasTheDocumentedSeed) {
  struct Case {
    const char* day;
    uint64_t seed;
  };
  const Case cases[] = {
      {"1970-01-01", 7273303297998537214ull},
      {"2024-02-29", 2971461144707196042ull},
      {"2026-12-26", 11340558923278243618ull},
      {"2027-01-01", 14505432815329699679ull},
      {"9999-12-31", 3899118591043806726ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    const std::optional<Day> d = ParseDay(c.day);
    // Stops here when the day does not parse, since the lines below read the value inside the
    // optional.
    ASSERT_TRUE(d);
    EXPECT_EQ(DailySeed(*d), c.seed);
    EXPECT_EQ(DayText(*d), c.day);
  }
}

TEST(DailyWorld, OnlyRealDaysAreDays) {
  // The leap year rule is tried from both sides: 2000 divides by 400 and has a 29 February, 2100
  // divides by 100 only and has none.
  for (const char* good : {"2000-02-29", "2024-02-29", "2026-04-30", "2026-12-31", "1970-01-01"})
    EXPECT_TRUE(ParseDay(good)) << good;
  // Besides impossible dates, the form is strict: two-digit months, hyphens, no sign, no trailing
  // space, and nothing before 1970.
  for (const char* bad : {"2100-02-29", "2026-02-29", "2026-04-31", "2026-00-10", "2026-13-01", "2026-12-00",
                          "1969-12-31", "2026-1-01", "2026/12/26", "2026-12-26 ", "+026-12-26", "", "20261226"})
    EXPECT_FALSE(ParseDay(bad)) << bad;
}

TEST(RunRecordOrder, WinsByFewestTurnsThenDeathsByHowFarTheyGot) {
  std::vector<RunEntry> runs{Finished(false, 50, 3, 2, 1), Finished(true, 90, 9, 0, 2),  Finished(false, 10, 5, 0, 3),
                             Finished(true, 40, 7, 1, 4),  Finished(false, 60, 3, 2, 5), Finished(false, 20, 3, 4, 6)};
  // Deaths compare maps, then beaten, then turns, with more being better each time. Runs 5 and 1
  // tie at 3 maps and 2 beaten, so 60 turns go ahead of 50. For wins fewer turns are better, so 40
  // goes ahead of 90.
  RunRecord::Order(runs);
  std::vector<int64_t> order;
  for (const RunEntry& r : runs) order.push_back(r.finishedAt);
  // Wins 4 (40 turns), 2 (90); deaths 3 (5 maps), 6 (3 maps, 4 beaten), 5 (3, 2, 60 turns), 1.
  EXPECT_EQ(order, (std::vector<int64_t>{4, 2, 3, 6, 5, 1}));
}

TEST(RunRecordBounds, KeepsTheNewestWhateverTheyScoredAndTheBestOfTheRest) {
  std::vector<RunEntry> runs;
  // 150 runs: the older ones alternate good wins and poor deaths; the newest 50 are all poor.
  for (int i = 0; i < 100; ++i) runs.push_back(i % 2 ? Finished(true, 10 + i, 5, 5, i) : Finished(false, 1, 1, 0, i));
  for (int i = 100; i < 150; ++i) runs.push_back(Finished(false, 1, 1, 0, i));
  // Half of the places go to the newest runs, 100 to 149, though they scored badly. The other half
  // go to the best of the older hundred, which are the 50 wins with odd numbers. The result is
  // also in rank order: the front is run 1 with 10 + 1 = 11 turns.
  RunRecord::Bound(runs);
  ASSERT_EQ(runs.size(), RunRecord::kMaxEntries);
  int newest = 0, olderWins = 0;
  for (const RunEntry& r : runs) {
    if (r.finishedAt >= 100) ++newest;
    else if (r.won) ++olderWins;
  }
  EXPECT_EQ(newest, 50);
  EXPECT_EQ(olderWins, 50);
  EXPECT_TRUE(runs.front().won);
  EXPECT_EQ(runs.front().turns, 11);
  // What is written stays under the reader's cap, and reads back the same.
  const std::string text = RunRecord::ToJson(runs);
  EXPECT_LE(text.size(), RunRecord::kMaxBytes);
  // The reader returns an optional, so this fails both when the text is refused and when an entry
  // changes on the way.
  EXPECT_EQ(RunRecord::FromJson(text), runs);
}

TEST(RunRecordFile, RefusesWhatThisGameNeverWrites) {
  const std::string good = R"({"version":1,"runs":[{"finished":"2026-12-26","turns":3,"replay":"replays/a.jsonl"}]})";
  // The accepted record comes first, to show that version 1 and these fields are readable at all;
  // otherwise the refusals below would prove little.
  ASSERT_TRUE(RunRecord::FromJson(good));
  std::string many = R"({"version":1,"runs":[)";
  // The loop includes kMaxEntries itself, which makes one entry more than the limit.
  for (size_t i = 0; i <= RunRecord::kMaxEntries; ++i) many += std::string(i ? "," : "") + "{}";
  many += "]}";
  // The cases cover the outer shape, the version, number ranges and types, dates, and replay paths
  // that climb, start at the root or hold an empty part. The last puts kMaxBytes + 1 spaces before
  // the good record: leading spaces are valid JSON, so only the size cap can refuse it.
  const std::string bad[] = {
      "",
      "not json",
      "[]",
      R"({"runs":[]})",
      R"({"version":2,"runs":[]})",
      R"({"version":1,"runs":{}})",
      R"({"version":1,"runs":[{"turns":-1}]})",
      R"({"version":1,"runs":[{"turns":1e12}]})",
      R"({"version":1,"runs":[{"turns":"3"}]})",
      R"({"version":1,"runs":[{"seed":-3}]})",
      R"({"version":1,"runs":[{"won":1}]})",
      R"({"version":1,"runs":[{"daily":"2026-02-30"}]})",
      R"({"version":1,"runs":[{"finished":"yesterday"}]})",
      R"({"version":1,"runs":[{"replay":"../save"}]})",
      R"({"version":1,"runs":[{"replay":"/etc/passwd"}]})",
      R"({"version":1,"runs":[{"replay":"replays//a"}]})",
      R"({"version":1,"runs":[7]})",
      many,
      std::string(RunRecord::kMaxBytes + 1, ' ') + good,
  };
  for (const std::string& b : bad) EXPECT_FALSE(RunRecord::FromJson(b)) << b.substr(0, 80);
}

TEST(RunRecordFile, ADamagedFileIsMovedAsideOnceAndTheBackupTakesItsPlace) {
  WorldEnv env;
  RunEntry first = Finished(true, 30, 4, 2, 1);
  ASSERT_TRUE(RunRecord::Add(first));
  RunEntry second = Finished(false, 12, 2, 1, 2);
  ASSERT_TRUE(RunRecord::Add(second));
  // The backup holds the file as it stood before the last write: the first run alone.
  ASSERT_TRUE(std::filesystem::exists(env.DataFile("records.json.bak")));
  // A record cut off in the middle, as a write that stopped halfway would leave it.
  env.WriteData("records.json", "{\"version\":1,\"runs\":[{\"turns\":");
  // Loading does the repair as well: it moves the damaged file aside, reads the backup and leaves
  // a notice to be taken. The checks below depend on this call having run.
  const std::vector<RunEntry> runs = RunRecord::Load();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], first);
  const std::vector<std::string> aside = Files(env.dataDir(), "records.json.damaged-");
  ASSERT_EQ(aside.size(), 1u);
  // The damaged bytes are kept unchanged under the new name, so nothing in them is lost by the
  // repair.
  EXPECT_EQ(env.ReadData(aside[0]), "{\"version\":1,\"runs\":[{\"turns\":");
  EXPECT_EQ(RunRecord::TakeNotice(), "记录损坏，已移至\n" + aside[0]);
  EXPECT_EQ(RunRecord::TakeNotice(), "") << "told once";
  // The next run is kept on top of what the backup held.
  RunEntry third = Finished(true, 20, 3, 0, 3);
  ASSERT_TRUE(RunRecord::Add(third));
  // The second run is missing because only the damaged file held it. The third leads with 20 turns
  // against 30, although it was added last.
  EXPECT_EQ(RunRecord::Load(), (std::vector<RunEntry>{third, first}));
}

TEST(RunRecordFile, BothFilesDamagedStartsAFreshRecordAndKeepsOnlyAFewDamagedOnes) {
  WorldEnv env;
  for (int round = 0; round < 5; ++round) {
    // Both files are spoiled again in each round, so there is never a backup to fall back on and
    // each load has to start empty.
    env.WriteData("records.json", "garbage " + std::to_string(round));
    env.WriteData("records.json.bak", "more garbage");
    EXPECT_TRUE(RunRecord::Load().empty());
    // Taking the notice also clears it, so a text in the next round must come from that round's
    // damage.
    EXPECT_NE(RunRecord::TakeNotice(), "");
  }
  // Five rounds set aside five files, yet at most three may remain, which keeps repeated damage
  // from filling the folder.
  EXPECT_LE(Files(env.dataDir(), "records.json.damaged-").size(), 3u);
  RunEntry run = Finished(false, 5, 1, 0, 9);
  ASSERT_TRUE(RunRecord::Add(run));
  EXPECT_EQ(RunRecord::Load(), std::vector<RunEntry>{run});
}

TEST(RunRecordFile, AFileThatCannotBeReadIsNeverWrittenOver) {
  WorldEnv env;
  RunEntry kept = Finished(true, 5, 1, 0, 1);
  ASSERT_TRUE(RunRecord::Add(kept));
  const std::filesystem::path file = env.DataFile("records.json");
  std::filesystem::permissions(file, std::filesystem::perms::none);
  std::string probe;
  // Removing the permissions does not stop a privileged user, so a direct read finds out whether
  // the file is really closed here. If it is not, the permissions are put back and the test is
  // skipped, since the case cannot be set up.
  if (ReadRegularFile(file, 1 << 20, true, probe) != FileRead::kUnreadable) {
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    GTEST_SKIP() << "this user reads every file";
  }
  RunEntry later = Finished(false, 3, 1, 0, 2);
  // Adding reads the existing record first and gives up if that fails. Carrying on with an empty
  // list would replace the kept run with the new one alone. Unreadable is not treated as damaged
  // either, so no file is moved aside.
  EXPECT_FALSE(RunRecord::Add(later));
  EXPECT_EQ(RunRecord::TakeNotice(), "无法读取记录");
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  EXPECT_EQ(RunRecord::Load(), std::vector<RunEntry>{kept});
  EXPECT_TRUE(Files(env.dataDir(), "records.json.damaged-").empty());
}

TEST(RunRecordFile, TheDaysFirstFinishIsItsRunAndLaterOnesAreRepeats) {
  WorldEnv env;
  RunEntry a = Finished(false, 9, 2, 0, 1), b = Finished(true, 30, 4, 0, 2), c = Finished(true, 31, 4, 0, 3), other = Finished(true, 8, 1, 0, 4);
  a.daily = b.daily = "2026-12-26";
  c.daily = "2026-12-27";
  // Add marks the entry it is given, which is why the loop passes the originals by pointer and not
  // copies. The order matters: a is added before b, so a counts as that day's run although b is a
  // win.
  for (RunEntry* r : {&a, &b, &c, &other}) ASSERT_TRUE(RunRecord::Add(*r));
  EXPECT_FALSE(a.repeat);
  EXPECT_TRUE(b.repeat);
  EXPECT_FALSE(c.repeat) << "another day";
  EXPECT_FALSE(other.repeat) << "not a daily world";
  // The mark has to be in the file too: after reloading, only run 2 carries it.
  for (const RunEntry& r : RunRecord::Load()) EXPECT_EQ(r.repeat, r.finishedAt == 2) << r.finishedAt;
}

// A continued game still knows its world: the save keeps the seed and the day, and refuses
// what the game never writes there.
TEST(SaveOrigin, TheSeedAndTheDayGoThroughTheSaveAndNothingElseDoes) {
  WorldEnv env;
  SaveData s;
  // The largest 64-bit unsigned value; a reader that went through a signed integer or a double
  // would not give it back exactly.
  s.worldSeed = 18446744073709551615ull;
  s.dailyWorld = "2026-12-26";
  const std::optional<std::string> text = SaveFile::ToJson(s);
  ASSERT_TRUE(text);
  const std::shared_ptr<SaveData> back = SaveFile::FromJson(*text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->worldSeed, s.worldSeed);
  EXPECT_EQ(back->dailyWorld, s.dailyWorld);
  // A game from before has neither, and its save is written as it always was.
  EXPECT_EQ(SaveFile::ToJson(SaveData{})->find("worldSeed"), std::string::npos);
  // Cuts the valid save just before the seed, which also drops the closing brace. Each tail then
  // adds one unacceptable member and closes the object again.
  const std::string head = text->substr(0, text->find(",\"worldSeed\""));
  for (const char* tail : {R"(,"worldSeed":-1})", R"(,"worldSeed":1.5})", R"(,"worldSeed":"7"})",
                           R"(,"daily":"2026-02-30"})", R"(,"daily":20261226})"}) {
    std::string why;
    EXPECT_EQ(SaveFile::FromJson(head + tail, &why), nullptr) << tail;
    // A refusal must also give a reason through the second argument.
    EXPECT_FALSE(why.empty()) << tail;
  }
}

}  // namespace
}  // namespace fc
