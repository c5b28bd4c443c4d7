// A run from the menu to its end, as a player makes it: the daily world, the record of runs
// that the end leaves, the 记录 screen that shows it and the share of the end panels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "front_end_fixture.h"
#include "frontend/main_menu_manager.h"
#include "frontend/records_screen.h"
#include "game/game_manager.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/scene/game_object.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "world/my_util.h"
#include "world/run_record.h"
#include "world/save_data.h"
#include "world/save_file.h"

namespace fc::test {
namespace {

constexpr const char* kKey = "isCompleteTutorial";

class Runs : public FrontEndTest {
 protected:
  Runs() { PlayerPrefs::SetString(kKey, "skipTutorial"); }

  // From the menu into the game by one of its buttons (answering the overwrite question).
  void Begin(const char* button) {
    Open("MainMenu");
    ASSERT_TRUE(Press(button)) << button;
    if (GameObject* q = Object("NewGameConfirmPanel"); q && q->activeInHierarchy()) {
      ASSERT_TRUE(Press("NewGameConfirmButton"));
    }
    Step(2);
    ASSERT_EQ(SceneManager::ActiveSceneName(), "Main");
    ASSERT_TRUE(harness_.WaitIdle());
  }
  // Turns played through the end-turn button, as the bot plays them.
  void PlayTurns(int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(harness_.Click("EndTurnButton"));
      if (GameObject* q = Object("EndTurnQuestionPanel"); q && q->activeInHierarchy()) {
        ASSERT_TRUE(Press("EndTurnYesButton"));
      }
      ASSERT_TRUE(harness_.WaitIdle());
    }
  }
  void Die() {
    harness_.gm()->SetHP(0);
    Step();
  }
  void Win() {
    harness_.gm()->Winning();
    Step();
  }
  Text* TextOf(const std::string& name) const { return ComponentOf<Text>(Object(name)); }
  HeadlessBackend& Headless() const { return *dynamic_cast<HeadlessBackend*>(&engine_.backend()); }
  // The first map of the world as the save writes it: the same text is the same world.
  static std::string FirstMap() {
    SaveData copy;
    copy.mainMapDatas = {SaveData::Instance().mainMapDatas.at(0)};
    return SaveFile::ToJson(copy).value_or("");
  }
};

TEST_F(Runs, AFinishedRunIsInTheRecordAndOnTheRecordsScreen) {
  Begin("NewGameButton");
  const uint64_t seed = *SaveData::Instance().worldSeed;
  EXPECT_EQ(seed, 1u) << "the harness's seed, drawn from by nothing before the new game";
  PlayTurns(2);
  Die();
  std::vector<RunEntry> runs = RunRecord::Load();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(runs[0].won);
  EXPECT_EQ(runs[0].seed, seed);
  EXPECT_EQ(runs[0].turns, 2);
  EXPECT_EQ(runs[0].maps, static_cast<int>(SaveData::Instance().mainMapDatas.size()));
  EXPECT_EQ(runs[0].finished, DayText(TodayUtc()));
  EXPECT_EQ(runs[0].replay, "");
  // The panel's load offer and another death of the same game do not count it twice.
  harness_.gm()->SetHP(0);
  EXPECT_EQ(RunRecord::Load().size(), 1u);

  ASSERT_TRUE(Press("GameOverBackButton"));
  Step(2);
  ASSERT_TRUE(Press("RecordsButton"));
  Step(2);
  ASSERT_EQ(SceneManager::ActiveSceneName(), "Records");
  EXPECT_EQ(TextOf("RecordRow0Title")->text, "1. 倒下 · " + DayText(TodayUtc()));
  EXPECT_EQ(TextOf("RecordRow0World")->text, "种子 1");
  EXPECT_EQ(TextOf("RecordRow0Summary")->text, GameManager::SummaryLine());
  EXPECT_FALSE(Object("RecordRow1")->activeInHierarchy());
  EXPECT_FALSE(Object("RecordsEmptyText")->activeInHierarchy());
  EXPECT_FALSE(ButtonNamed("RecordRow0Watch")->interactable) << "no replay to watch";
  // Escape goes back, as the back button does.
  engine_.input.QueueKey(Key::Escape);
  Step(2);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
}

TEST_F(Runs, TheDailyWorldIsTheWorldOfItsSeedAndItsFirstFinishIsTheDaysRun) {
  const std::string today = DayText(TodayUtc());
  Begin("DailyWorldButton");
  EXPECT_EQ(SaveData::Instance().dailyWorld, today);
  EXPECT_EQ(SaveData::Instance().worldSeed, DailySeed(TodayUtc()));
  const std::string dailyMap = FirstMap();
  Win();

  // The same day again, after other play drew from the random source: the same world.
  ASSERT_TRUE(Press("WinningBackButton"));
  Step(2);
  Begin("NewGameButton");
  EXPECT_NE(FirstMap(), dailyMap);
  Die();
  ASSERT_TRUE(Press("GameOverBackButton"));
  Step(2);
  Begin("DailyWorldButton");
  EXPECT_EQ(FirstMap(), dailyMap);
  PlayTurns(1);
  Win();

  int days = 0, repeats = 0;
  for (const RunEntry& r : RunRecord::Load()) {
    if (r.daily != today) continue;
    ++days;
    repeats += r.repeat;
  }
  EXPECT_EQ(days, 2);
  EXPECT_EQ(repeats, 1);
  ASSERT_TRUE(Press("WinningBackButton"));
  Step(2);
  ASSERT_TRUE(Press("RecordsButton"));
  Step(2);
  // Wins first, the shorter one on top: the day's run took no turn, its repeat one.
  EXPECT_EQ(TextOf("RecordRow0World")->text, "今日世界 " + today + " · 当日首局");
  EXPECT_EQ(TextOf("RecordRow1World")->text, "今日世界 " + today + " · 重玩");
  EXPECT_EQ(TextOf("RecordRow2Title")->text.substr(0, 9), "3. 倒下");
}

TEST_F(Runs, TheDailyWorldAsksBeforeOverwritingASaveAsANewGameDoes) {
  Begin("NewGameButton");
  PlayTurns(1);
  ASSERT_TRUE(MyUtil::SaveSaveData());
  const uint64_t seed = *SaveData::Instance().worldSeed;
  SaveData::SetInstance(nullptr);
  Open("MainMenu");
  ASSERT_TRUE(Press("DailyWorldButton"));
  EXPECT_TRUE(Object("NewGameConfirmPanel")->activeInHierarchy());
  EXPECT_EQ(UsableButtons(), (std::vector<std::string>{"NewGameConfirmButton", "NewGameCancelButton"}));
  ASSERT_TRUE(Press("NewGameCancelButton"));
  EXPECT_TRUE(MyUtil::hasSaveFile());
  // The question answered no, then a plain new game confirmed: no daily world on the way.
  ASSERT_TRUE(Press("NewGameButton"));
  ASSERT_TRUE(Press("NewGameConfirmButton"));
  Step(2);
  ASSERT_EQ(SceneManager::ActiveSceneName(), "Main");
  EXPECT_EQ(SaveData::Instance().dailyWorld, "");
  EXPECT_NE(SaveData::Instance().worldSeed, seed);
}

TEST_F(Runs, ADayGivenAtTheStartOpensThatDaysWorldThroughTheMenu) {
  MainMenuManager::StartDailyOnArrival("2026-12-26");
  Open("MainMenu");
  Step(2);
  ASSERT_EQ(SceneManager::ActiveSceneName(), "Main");
  EXPECT_EQ(SaveData::Instance().dailyWorld, "2026-12-26");
  EXPECT_EQ(SaveData::Instance().worldSeed, 11340558923278243618ull);
  // Once: the menu after this game is the menu.
  harness_.gm()->GameOverBackToMainMenu();
  Step(2);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
}

TEST_F(Runs, TheWorldAndItsResumeSurviveASaveAndAContinue) {
  MainMenuManager::StartDailyOnArrival("2026-12-26");
  Open("MainMenu");
  Step(2);
  ASSERT_TRUE(harness_.WaitIdle());
  ASSERT_TRUE(MyUtil::SaveSaveData());
  SaveData::SetInstance(nullptr);
  Open("MainMenu");
  ASSERT_TRUE(Press("ContinueGameButton"));
  Step(2);
  ASSERT_EQ(SceneManager::ActiveSceneName(), "Main");
  Die();
  const std::vector<RunEntry> runs = RunRecord::Load();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].daily, "2026-12-26");
  EXPECT_EQ(runs[0].seed, 11340558923278243618ull);
}

TEST_F(Runs, ADamagedRecordIsMovedAsideTheMenuSaysSoAndTheGameGoesOn) {
  harness_.WriteData(RunRecord::kFileName, "{\"version\":1,\"runs\":[");
  Open("MainMenu");
  ASSERT_TRUE(Press("RecordsButton"));
  Step(2);
  ASSERT_EQ(SceneManager::ActiveSceneName(), "Records");
  EXPECT_TRUE(Object("RecordsEmptyText")->activeInHierarchy());
  ASSERT_TRUE(Object("RecordsNoticeText")->activeInHierarchy());
  EXPECT_EQ(TextOf("RecordsNoticeText")->text.substr(0, 18), "记录损坏，已");
  EXPECT_FALSE(std::filesystem::exists(harness_.DataFile(RunRecord::kFileName)));
  ASSERT_TRUE(Press("RecordsBackButton"));
  Step(2);
  EXPECT_FALSE(Object("MenuNoticeText")->activeInHierarchy()) << "told once, on the screen that found it";
  Begin("NewGameButton");
  Win();
  EXPECT_EQ(RunRecord::Load().size(), 1u);
}

TEST_F(Runs, ShareCopiesTheWorldAndTheResultAndSaysSoOnlyOnceCopied) {
  struct Case {
    const char* start;
    bool won;
    bool clipboard;
    std::string copied;   // the line, with the seed or the day in place of {}
    const char* caption;
  };
  const std::string today = DayText(TodayUtc());
  const Case cases[] = {
      {"NewGameButton", true, true, "远角 · 种子 1 · 抵达出口 · 1 回合", "已复制"},
      {"DailyWorldButton", false, true, "远角 · 今日世界 " + today + " · 倒下 · 1 回合", "已复制"},
      {"NewGameButton", false, false, "", "无法复制"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copied);
    engine_.random.Seed(1);
    Headless().copied.clear();
    Headless().clipboardWorks = c.clipboard;
    Begin(c.start);
    PlayTurns(1);
    c.won ? Win() : Die();
    const std::string button = c.won ? "WinningShareButton" : "GameOverShareButton";
    EXPECT_EQ(TextOf(button + "Text")->text, "分享");
    ASSERT_TRUE(Press(button));
    Step();
    EXPECT_EQ(TextOf(button + "Text")->text, c.caption);
    if (c.clipboard) EXPECT_EQ(Headless().copied, std::vector<std::string>{c.copied});
    else EXPECT_TRUE(Headless().copied.empty());
    ASSERT_TRUE(Press(c.won ? "WinningBackButton" : "GameOverBackButton"));
    Step(2);
  }
}

class RecordsPages : public Runs {
 protected:
  void Fill(int runs) {
    WriteRecordOfWins(runs, [](int i, RunEntry& e) {
      if (i == 1) e.replay = "replays/one.jsonl";
      if (i == 2) e.replay = "replays/gone.jsonl";
    });
    std::filesystem::create_directories(harness_.DataFile("replays"));
    harness_.WriteData("replays/one.jsonl", "{}\n");
  }
  void TearDown() override { RecordsScreen::WatchHook() = nullptr; }
};

TEST_F(RecordsPages, PagesGoByButtonsAndKeysAndStopAtTheEnds) {
  Fill(12);
  Open("Records");
  EXPECT_EQ(TextOf("RecordsPageText")->text, "1 / 3");
  EXPECT_FALSE(ButtonNamed("RecordsPreviousButton")->interactable);
  EXPECT_EQ(TextOf("RecordRow0World")->text, "种子 0");
  ASSERT_TRUE(Press("RecordsNextButton"));
  // By keyboard: Tab to the next-page button, Enter on it.
  const uint64_t next = Object("RecordsNextButton")->id();
  for (int i = 0; i < 30 && engine_.input.focusedWidgetId != next; ++i) {
    engine_.input.QueueKey(Key::Tab);
    Step();
  }
  ASSERT_EQ(engine_.input.focusedWidgetId, next);
  engine_.input.QueueKey(Key::Enter);
  Step(2);
  EXPECT_EQ(TextOf("RecordsPageText")->text, "3 / 3");
  EXPECT_EQ(TextOf("RecordRow0Title")->text, "11. 抵达出口 · 2026-12-26");
  EXPECT_TRUE(Object("RecordRow1")->activeInHierarchy());
  EXPECT_FALSE(Object("RecordRow2")->activeInHierarchy());
  EXPECT_FALSE(ButtonNamed("RecordsNextButton")->interactable);
  ASSERT_TRUE(Press("RecordsPreviousButton"));
  EXPECT_EQ(TextOf("RecordsPageText")->text, "2 / 3");
  // A finger on the back button.
  ASSERT_TRUE(harness_.TapWidget("RecordsBackButton"));
  Step(2);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
}

TEST_F(RecordsPages, WatchHandsTheReplayToTheHookOnlyWhenItsFileIsThere) {
  Fill(3);
  Open("Records");
  EXPECT_FALSE(ButtonNamed("RecordRow1Watch")->interactable) << "nobody to watch it with";
  std::vector<std::string> watched;
  RecordsScreen::WatchHook() = [&](const std::string& path) { watched.push_back(path); };
  Open("Records");
  EXPECT_FALSE(ButtonNamed("RecordRow0Watch")->interactable) << "no replay";
  EXPECT_TRUE(ButtonNamed("RecordRow1Watch")->interactable);
  EXPECT_FALSE(ButtonNamed("RecordRow2Watch")->interactable) << "its file is missing";
  ASSERT_TRUE(harness_.TapWidget("RecordRow1Watch"));
  Step();
  EXPECT_EQ(watched, std::vector<std::string>{"replays/one.jsonl"});
  // Gone while the screen showed it: the press does nothing and the button greys.
  std::filesystem::remove(harness_.DataFile("replays/one.jsonl"));
  ASSERT_TRUE(Press("RecordRow1Watch"));
  EXPECT_EQ(watched.size(), 1u);
  EXPECT_FALSE(ButtonNamed("RecordRow1Watch")->interactable);
}

// A double tap is one intent: 观看 starts one copy of the game, 分享 copies once.
TEST_F(RecordsPages, ADoubleTapOnWatchOrShareDoesItOnce) {
  Fill(3);
  std::vector<std::string> watched;
  RecordsScreen::WatchHook() = [&](const std::string& path) { watched.push_back(path); };
  Open("Records");
  ASSERT_TRUE(harness_.TapWidget("RecordRow1Watch"));
  Step(3);  // the second tap of a double click, a few frames on
  ASSERT_TRUE(harness_.TapWidget("RecordRow1Watch"));
  Step();
  EXPECT_EQ(watched.size(), 1u);
  ASSERT_TRUE(harness_.TapWidget("RecordsBackButton"));
  Step(2);

  engine_.random.Seed(1);
  Headless().copied.clear();
  Headless().clipboardWorks = true;
  Begin("NewGameButton");
  PlayTurns(1);
  Die();
  Step(60);  // the panel in place
  ASSERT_TRUE(harness_.TapWidget("GameOverShareButton"));
  Step(3);
  ASSERT_EQ(Headless().copied.size(), 1u);
  ASSERT_TRUE(harness_.TapWidget("GameOverShareButton"));
  Step();
  EXPECT_EQ(Headless().copied.size(), 1u);
}

}  // namespace
}  // namespace fc::test
