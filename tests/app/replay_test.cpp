// A game's replay plays it again: the bot's own result line from the recorded file, a save
// reached again after loads that went back in time, a changed replay caught at the turn it
// parts, and files from anywhere refused with a reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_run.h"
#include "app/replay_play.h"
#include "app/replay_window.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "game/game_manager.h"
#include "game/replay.h"
#include "game/replay_recorder.h"
#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/ui.h"
#include "support/game_harness.h"
#include "world/my_util.h"
#include "world/run_record.h"
#include "support/temp_dir.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Replays(const fs::path& dataDir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(dataDir / replay::kFolder, ec), end; !ec && it != end; it.increment(ec))
    out.push_back(it->path());
  std::sort(out.begin(), out.end());
  return out;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A bot game recorded in its data folder: its result line and its replay.
struct Recorded {
  std::string line, replay;
};

Recorded RecordBotGame(const fs::path& dir, uint64_t seed, int maxTurns) {
  test::RunResult r = test::RunApp({"--headless", "--autoplay", "--games", "1", "--seed", std::to_string(seed),
                                    "--max-turns", std::to_string(maxTurns), "--data-dir", dir.string()});
  EXPECT_EQ(r.code, 0) << r.err;
  const auto files = Replays(dir);
  EXPECT_EQ(files.size(), 1u);
  return {r.out, files.empty() ? std::string() : files.back().string()};
}

// The bot's games, won, lost to the turn limit, and cut short after a few turns, give their
// line again from the replay alone, in a folder that never saw the game.
TEST(Replay, BotGamesPlayBackToTheirOwnLine) {
  struct Case {
    uint64_t seed;
    int maxTurns;
  };
  for (const Case c : {Case{1, 600}, Case{5, 600}, Case{9, 25}, Case{12, 3}}) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    test::TempDir dir;
    const Recorded rec = RecordBotGame(dir.path(), c.seed, c.maxTurns);
    ASSERT_FALSE(rec.replay.empty());
    test::RunResult back = test::RunApp({"--replay", rec.replay, "--headless"});
    EXPECT_EQ(back.code, 0) << back.err;
    EXPECT_EQ(back.out, rec.line);
    if (c.maxTurns < 100) {
      EXPECT_NE(rec.line.find("\"end\": \"turn_limit\""), std::string::npos) << rec.line;
    }
  }
}

// A replay that no longer gives its game says at which turn the game went elsewhere: a tap
// moved to another cell, a button press taken out.
TEST(Replay, AChangedReplaySaysTheTurnItParted) {
  test::TempDir dir;
  const Recorded rec = RecordBotGame(dir.path(), 2, 40);
  const std::string text = ReadFile(rec.replay);
  struct Case {
    const char* what;
    std::string edited;
  };
  std::vector<Case> cases;
  {
    // The tenth tap lands one cell further right.
    std::string t = text;
    size_t at = 0;
    for (int i = 0; i < 10 && at != std::string::npos; ++i) at = t.find("\"tap\":[", at + 1);
    ASSERT_NE(at, std::string::npos);
    const size_t num = at + 7;
    const size_t comma = t.find(',', num);
    t.replace(num, comma - num, std::to_string(std::stoi(t.substr(num, comma - num)) + 1));
    cases.push_back({"a tap moved", t});
  }
  {
    // The fifth end of turn never pressed.
    std::string t = text;
    size_t at = 0;
    for (int i = 0; i < 5 && at != std::string::npos; ++i) at = t.find("\"click\":\"EndTurnButton\"", at + 1);
    ASSERT_NE(at, std::string::npos);
    const size_t start = t.rfind('\n', at) + 1;
    t.erase(start, t.find('\n', at) + 1 - start);
    cases.push_back({"an end of turn dropped", t});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path edited = dir.path() / "edited.jsonl";
    WriteFile(edited, c.edited);
    test::RunResult r = test::RunApp({"--replay", edited.string(), "--headless"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("parted from its recording at turn "), std::string::npos) << r.err;
    EXPECT_NE(r.out, rec.line);
  }
}

// Replays come from anywhere: each broken one is refused with its reason, nothing is played.
TEST(Replay, BrokenReplaysAreRefusedWithAReason) {
  const std::string head =
      R"({"replay":1,"version":"v","settings":"s","seed":1,"draws":0,"lead":0,)"
      R"("clock":{"frames":3,"real":0.05,"game":0.05,"scale":1}})";
  struct Case {
    std::string text, reason;
  };
  const std::vector<Case> cases = {
      {"", "empty"},
      {"\n\r\n\n", "empty"},
      {"not json\n", "not a JSON object"},
      {R"({"replay":2,"version":"v","settings":"s","seed":1,"draws":0,"lead":0})", "format 2"},
      {R"({"replay":1,"version":"v","seed":1,"draws":0,"lead":0})", "malformed header"},
      {R"({"version":"v"})", "not a replay"},
      {head + "\n{\"f\":5,\"click\":\"A\"}\n{\"f\":4,\"click\":\"B\"}", "before the one above"},
      {head + "\n{\"f\":-1,\"click\":\"A\"}", "frame missing or out of range"},
      {head + "\n{\"f\":99999999999,\"click\":\"A\"}", "frame missing or out of range"},
      {head + "\n{\"f\":1,\"key\":\"F13\"}", "unknown key"},
      {head + "\n{\"f\":1,\"tap\":[1,99999]}", "off any board"},
      {head + "\n{\"f\":1,\"tap\":[1]}", "off any board"},
      {head + "\n{\"f\":1,\"step\":0}", "frame step out of range"},
      {head + "\n{\"f\":1,\"click\":\"A\",\"key\":\"Enter\"}", "not one kind"},
      {head + "\n{\"f\":1,\"click\":\"" + std::string(100, 'x') + "\"}", "without a widget's name"},
      {head + "\n{\"f\":1,\"click\":\"" + std::string(5000, 'x') + "\"}", "line too long"},
      {head + "\n{\"f\":1,\"end\":\"won\",\"turns\":1,\"maps\":1,\"world\":[0,0],\"hp\":1,\"food\":1,\"action\":1}\n"
              "{\"f\":2,\"click\":\"A\"}",
       "after the end"},
      {head + "\n{\"f\":1,\"turn\":2,\"hp\":1,\"food\":1,\"action\":1,\"cell\":[0,0],\"world\":[0,0]}\n"
              "{\"f\":2,\"turn\":2,\"hp\":1,\"food\":1,\"action\":1,\"cell\":[0,0],\"world\":[0,0]}",
       "turn out of order"},
      {head + "\n{\"f\":1,\"load\":{\"seed\":1,\"draws\":1e30}}", "malformed load"},
      {head + "\n{\"f\":1,\"load\":{\"seed\":1,\"draws\":1,\"clock\":{\"frames\":1,\"real\":-1,\"game\":0,"
              "\"scale\":1}}}",
       "malformed load"},
      {std::string(replay::kMaxBytes + 1, '\n'), "larger than a replay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    std::string why;
    EXPECT_FALSE(replay::Parse(c.text, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  std::string why;
  EXPECT_TRUE(replay::Parse(head + "\n{\"f\":0,\"step\":0.0166666675}\n{\"f\":3,\"tap\":[-2,4]}\n", &why)) << why;
}

// From the command line: a missing file, another version's replay and one of other settings
// each end with a message and no result line; a page says the same in the player's words.
TEST(Replay, TheCommandLineRefusesWhatItCannotPlay) {
  test::TempDir dir;
  const Recorded rec = RecordBotGame(dir.path(), 3, 5);
  const std::string text = ReadFile(rec.replay);
  int files = 0;
  auto edited = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    const fs::path p = dir.path() / ("edited" + std::to_string(++files) + ".jsonl");
    WriteFile(p, t);
    return p.string();
  };
  struct Case {
    std::string file, message, words;
  };
  const std::string settings = text.substr(text.find("\"settings\":"), 29);
  std::string fault;
  const auto original = replay::Parse(text, &fault);
  ASSERT_TRUE(original) << fault;
  const std::string& version = original->version;
  const std::vector<Case> cases = {
      {(dir.path() / "nothing.jsonl").string(), "no replay at", "找不到回放"},
      {edited("\"version\":\"", "\"version\":\"9"), "recorded by version 9",
       "回放来自版本 9" + version + "，本游戏为 " + version},
      {edited(settings, "\"settings\":\"0000000000000000\""), "other settings", "回放的游戏设置与本游戏不同"},
      {edited("{\"f\":", "{\"f\":\"x\","), "no replay this game can play (line 2", "这不是本游戏的回放"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    test::RunResult r = test::RunApp({"--replay", c.file, "--headless"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    app::ReplayRefusal why;
    EXPECT_FALSE(app::ReadReplay(c.file, version, original->settings, &why));
    EXPECT_EQ(why.words, c.words);
    EXPECT_NE(why.detail.find(c.message), std::string::npos) << why.detail;
  }
}

// 继续游戏 in a later run of the program goes on in the replay of the game it continues: the
// play after that game's last save is cut, and the whole plays back as it went.
TEST(Replay, AGameContinuedLaterGoesOnInItsOwnReplay) {
  test::TempDir dir;
  const Recorded first = RecordBotGame(dir.path(), 4, 12);
  const std::string before = ReadFile(first.replay);
  test::RunResult again = test::RunApp({"--headless", "--autoplay", "--continue", "--games", "1", "--seed", "4",
                                        "--max-turns", "12", "--data-dir", dir.path().string()});
  ASSERT_EQ(again.code, 0) << again.err;
  const auto files = Replays(dir.path());
  ASSERT_EQ(files.size(), 1u);
  const std::string after = ReadFile(files[0]);
  EXPECT_NE(after.find("\"load\""), std::string::npos);
  // What was kept of the first game is its start, up to its last save.
  const size_t loadLine = after.rfind('\n', after.find("\"load\"")) + 1;
  EXPECT_EQ(before.substr(0, loadLine), after.substr(0, loadLine));
  const std::string kept = after.substr(0, loadLine - 1);
  EXPECT_NE(kept.substr(kept.rfind('\n') + 1).find("\"save\""), std::string::npos) << kept;
  test::RunResult back = test::RunApp({"--replay", files[0].string(), "--headless"});
  EXPECT_EQ(back.code, 0) << back.err;
  EXPECT_EQ(back.err.find("parted"), std::string::npos) << back.err;
}

// The data folder keeps the newest runs only, the one just played among them.
TEST(Replay, TheNewestRunsAreKept) {
  test::TempDir dir;
  fs::create_directories(dir.path() / replay::kFolder);
  for (int i = 0; i < replay::kKeptRuns + 5; ++i)
    WriteFile(dir.path() / replay::kFolder / ("run-2000010" + std::to_string(i % 10) + "-0000" + std::to_string(10 + i) +
                                              "-000.jsonl"),
              "{}\n");
  test::RunResult r = test::RunApp(
      {"--headless", "--autoplay", "--games", "1", "--seed", "1", "--max-turns", "1", "--data-dir", dir.path().string()});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto files = Replays(dir.path());
  EXPECT_EQ(files.size(), static_cast<size_t>(replay::kKeptRuns));
  // The run just played starts with this year's date: it sorts last.
  ASSERT_FALSE(files.empty());
  EXPECT_NE(ReadFile(files.back()).find("\"replay\":1"), std::string::npos);
}

// ---- a player's game in process: save, play on, load, play on, finish ----

class Play {
 public:
  explicit Play(test::GameHarness& h) : h_(h) {}
  void NewGame() {
    h_.Load("MainMenu");
    ASSERT_TRUE(h_.Click("NewGameButton"));
    h_.Step();
    if (!h_.Click("TutorialCancelButton")) h_.Click("NewGameConfirmButton");
    ASSERT_TRUE(h_.StepUntil([] { return SceneManager::ActiveSceneName() == "Main"; }, 10));
    ASSERT_TRUE(h_.WaitIdle());
  }
  // A step to a free side of the player, then the end of the turn.
  void Turn() {
    const Vec3 at = h_.PlayerPos();
    for (Vec2 d : {Vec2{1, 0}, Vec2{0, 1}, Vec2{-1, 0}, Vec2{0, -1}}) {
      h_.TapCell(Vec2{at.x + d.x, at.y + d.y});
      h_.Step(2);
      h_.WaitIdle();
      if (h_.PlayerPos() != at) break;
    }
    h_.Click("EndTurnButton");
    h_.Click("EndTurnYesButton");
    h_.Step();
    h_.WaitIdle();
  }
  void Menu(const char* button) {
    ASSERT_TRUE(h_.Click("MenuButton"));
    h_.Step();
    ASSERT_TRUE(h_.Click(button)) << button;
    h_.Step();
  }
  void Load() {
    Menu("LoadGameButton");
    h_.Click("ConfirmLoadButton");
    h_.Step(2);
    ASSERT_TRUE(h_.WaitIdle());
  }

 private:
  test::GameHarness& h_;
};

TEST(Replay, SaveLoadAndPlayOnReproducesTheFinalSave) {
  std::string text, finalSave;
  {
    test::GameHarness h(7);
    auto recorder = ReplayRecorder::Install(h.engine(), "test");
    Play p(h);
    p.NewGame();
    for (int i = 0; i < 3; ++i) p.Turn();
    p.Menu("SaveGameButton");
    for (int i = 0; i < 4; ++i) p.Turn();
    p.Load();  // back to the save: the four turns are gone
    for (int i = 0; i < 2; ++i) p.Turn();
    p.Menu("SaveGameButton");
    p.Turn();
    p.Load();  // once more, from the second save
    for (int i = 0; i < 3; ++i) p.Turn();
    p.Menu("SaveGameButton");
    finalSave = h.ReadData("save");
    EXPECT_EQ(recorder->turns(), 3 + 2 + 3);
    const std::string file = recorder->CurrentReplayFile();
    recorder->EndRun("left");
    const auto files = Replays(h.dataDir());
    ASSERT_EQ(files.size(), 1u);
    // The file the run names is the one in the folder, ended or not.
    EXPECT_EQ(h.dataDir() / file, files[0]);
    EXPECT_EQ(recorder->CurrentReplayFile(), file);
    text = ReadFile(files[0]);
  }
  EXPECT_NE(text.find("\"load\""), std::string::npos);
  ASSERT_FALSE(finalSave.empty());
  std::string why;
  auto r = replay::Parse(text, &why);
  ASSERT_TRUE(r) << why;
  test::GameHarness h(99);  // another seed: the replay brings its own
  auto recorder = ReplayRecorder::Install(h.engine(), "test");
  app::ReplayPlayback play(h.engine(), std::move(*r), recorder);
  play.Begin();
  while (play.StepFrame()) {
  }
  EXPECT_EQ(play.partedAtTurn(), 0);
  EXPECT_EQ(play.turn(), 8);
  EXPECT_TRUE(h.ReadData("save") == finalSave);  // the same world, byte for byte
  EXPECT_TRUE(recorder->CurrentReplayFile().empty());  // playback records nothing to disk
  EXPECT_TRUE(Replays(h.dataDir()).empty());
}

// Plays `text` in a fresh game: whether it went as recorded, its turns and the save it left.
struct Played {
  int parted = -1, turns = -1;
  std::string save;
};
Played PlayBack(const std::string& text) {
  std::string why;
  auto r = replay::Parse(text, &why);
  EXPECT_TRUE(r) << why;
  if (!r) return {};
  test::GameHarness h(99);  // another seed: the replay brings its own
  auto recorder = ReplayRecorder::Install(h.engine(), "test");
  app::ReplayPlayback play(h.engine(), std::move(*r), recorder);
  play.Begin();
  while (play.StepFrame()) {
  }
  return {play.partedAtTurn(), play.turn(), h.ReadData("save")};
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A damaged save makes a load take the backup, the save before it: the replay goes back to
// that one, in the run that made it or, from the file alone, in a later run of the program.
TEST(Replay, ALoadThatTakesTheBackupGoesBackToTheBackup) {
  for (bool laterRun : {false, true}) {
    SCOPED_TRACE(laterRun ? "continued in a later run" : "loaded in the game");
    std::string text, finalSave;
    test::GameHarness h(7);
    {
      auto recorder = ReplayRecorder::Install(h.engine(), "test");
      Play p(h);
      p.NewGame();
      for (int i = 0; i < 2; ++i) p.Turn();
      p.Menu("SaveGameButton");
      const std::string first = h.ReadData("save");
      p.Turn();
      p.Menu("SaveGameButton");  // the first save is the backup now
      ASSERT_TRUE(h.ReadData("save.bak") == first);
      p.Turn();
      if (laterRun) {
        recorder->EndRun("left");  // the program closed; the replay was written
        recorder.reset();
        recorder = ReplayRecorder::Install(h.engine(), "test");
      }
      h.WriteData("save", "{\"nowLevelDifficulty\":");  // damaged on the disk
      if (laterRun) {
        h.Load("MainMenu");
        ASSERT_TRUE(h.Click("ContinueGameButton"));
        ASSERT_TRUE(h.StepUntil([] { return SceneManager::ActiveSceneName() == "Main"; }, 10));
        ASSERT_TRUE(h.WaitIdle());
      } else {
        p.Load();
      }
      ASSERT_FALSE(fs::exists(h.DataFile("save"))) << "the load took the backup and moved the save aside";
      ASSERT_TRUE(recorder->recording()) << "the load of the backup is part of the run";
      EXPECT_EQ(recorder->turns(), 2);
      for (int i = 0; i < 2; ++i) p.Turn();
      p.Menu("SaveGameButton");
      finalSave = h.ReadData("save");
      const std::string file = recorder->CurrentReplayFile();
      recorder->EndRun("left");
      ASSERT_EQ(Replays(h.dataDir()).size(), 1u);
      text = ReadFile(h.dataDir() / file);
    }
    EXPECT_EQ(Count(text, "\"load\""), 1) << text;
    const Played back = PlayBack(text);
    EXPECT_EQ(back.parted, 0);
    EXPECT_EQ(back.turns, 4);
    EXPECT_TRUE(back.save == finalSave);  // the same world, byte for byte
  }
}

// A run that died, went back to a save and died again is one run: the record keeps one entry
// for it, its later end, with the replay cut back to that save.
TEST(Replay, ARunThatDiesAgainAfterALoadIsOneEntryOfTheRecord) {
  test::GameHarness h(7);
  auto recorder = ReplayRecorder::Install(h.engine(), "test");
  Play p(h);
  p.NewGame();
  p.Turn();
  p.Menu("SaveGameButton");
  p.Turn();
  p.Turn();
  h.gm()->SetHP(0);
  h.Step(2);
  std::vector<RunEntry> runs = RunRecord::Load();
  ASSERT_EQ(runs.size(), 1u);
  const std::string replayFile = runs[0].replay;
  ASSERT_FALSE(replayFile.empty());
  EXPECT_EQ(runs[0].turns, 3);
  ASSERT_TRUE(h.Click("GameOverLoadButton"));
  h.Step(2);
  ASSERT_TRUE(h.WaitIdle());
  p.Turn();
  h.gm()->SetHP(0);
  h.Step(2);
  runs = RunRecord::Load();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(runs[0].won);
  EXPECT_EQ(runs[0].turns, 2);  // the save's turn and the one after the load
  EXPECT_EQ(runs[0].replay, replayFile);
  // A new game after that is a run of its own, and the one before is written out whole.
  p.NewGame();
  p.Turn();
  h.gm()->SetHP(0);
  h.Step(2);
  runs = RunRecord::Load();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_NE(runs[0].replay, runs[1].replay);
  const std::string text = ReadFile(h.dataDir() / replayFile);
  EXPECT_EQ(Count(text, "\"load\""), 1) << text;
  EXPECT_EQ(Count(text, "\"turn\""), 2) << "the turns between the save and the first death are cut";
}

// A recorded bot game watched in the replay window, on a real-time clock the test moves.
class Watching {
 public:
  // In a window of width x height (the harness's own when 0).
  explicit Watching(const std::string& text, int width = 0, int height = 0) {
    if (width > 0) {
      h.engine().input.layout.width = width;
      h.engine().input.layout.height = height;
    }
    std::string why;
    auto r = replay::Parse(text, &why);
    EXPECT_TRUE(r) << why;
    if (!r) return;
    play_ = std::make_unique<app::ReplayPlayback>(h.engine(), std::move(*r), ReplayRecorder::Install(h.engine(), "test"));
    play_->Begin();
    view_ = std::make_unique<app::ReplayWindow>(h.engine(), *play_);
    view_->UseClock([this] { return now; });
    for (int i = 0; i < 30; ++i) Frame();  // under way, its controls on the screen
  }
  bool ok() const { return view_ != nullptr; }
  app::ReplayPlayback& play() { return *play_; }
  void Frame() {
    now += 1.0 / 60;
    view_->Frame(1.0f / 60);
  }
  // A press on control `i` (0 暂停, 1 to 3 the speeds, 4 下一回合) and the frame that takes it.
  void Press(int i) {
    GameObject* o = Control(i);
    ASSERT_NE(o, nullptr);
    h.engine().input.QueueTapAtCanvas(ui::RectOf(*o).centre);
    Frame();
  }
  GameObject* Control(int i) { return h.Find("ReplayControl" + std::to_string(i)); }
  std::string Caption(int i) { return h.Find("ReplayControlText" + std::to_string(i))->GetComponent<Text>()->text; }

  test::GameHarness h{99};  // another seed: the replay brings its own
  double now = 1000;

 private:
  std::unique_ptr<app::ReplayPlayback> play_;
  std::unique_ptr<app::ReplayWindow> view_;
};

// A double click on a replay control is one press, told by real time alone: the engine's
// clocks are the recording's, standing still while paused and running ahead with each turn
// skipped, so neither may say how long the viewer waited.
TEST(ReplayWindow, ASecondPressWithinADoubleClickDoesNothingMore) {
  test::TempDir dir;
  const Recorded rec = RecordBotGame(dir.path(), 9, 12);
  ASSERT_FALSE(rec.replay.empty());
  const std::string text = ReadFile(rec.replay);
  const double quick = Input::kOneIntentSeconds / 3, slow = Input::kOneIntentSeconds * 1.5;
  struct Case {
    const char* label;
    int control;  // 0 暂停, 4 下一回合
    double gap;   // real seconds between the two presses
    bool paused;
    int turns;    // played on by the presses
  };
  const Case cases[] = {
      {"pause, double click: paused once", 0, quick, true, 0},
      {"pause, two presses: paused and going again", 0, slow, false, 0},
      {"next turn, double click: one turn", 4, quick, true, 1},
      {"next turn, two presses: two turns", 4, slow, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Watching w(text);
    ASSERT_TRUE(w.ok());
    const int turn = w.play().turn();
    w.Press(c.control);
    w.now += c.gap;
    w.Press(c.control);
    const int64_t at = w.play().frame();
    for (int i = 0; i < 5; ++i) w.Frame();
    ASSERT_FALSE(w.play().done());
    EXPECT_EQ(w.play().frame() == at, c.paused);
    EXPECT_EQ(w.Caption(0), c.paused ? "继续" : "暂停");
    EXPECT_EQ(w.play().turn() - turn, c.turns);
  }
}

// The speed a press chose is the one that plays, and the one drawn pressed in and framed; the
// other two stand raised.
TEST(ReplayWindow, TheChosenSpeedIsTheOneMarked) {
  test::TempDir dir;
  const Recorded rec = RecordBotGame(dir.path(), 9, 12);
  ASSERT_FALSE(rec.replay.empty());
  Watching w(ReadFile(rec.replay));
  ASSERT_TRUE(w.ok());
  const int speeds[] = {1, 4, 16};
  for (int chosen : {2, 3, 1}) {
    SCOPED_TRACE(w.Caption(chosen));
    w.now += 1;
    w.Press(chosen);
    const int64_t at = w.play().frame();
    w.Frame();
    ASSERT_FALSE(w.play().done());
    EXPECT_EQ(w.play().frame() - at, speeds[chosen - 1]);
    for (int i = 1; i <= 3; ++i) {
      const Image* img = w.Control(i)->GetComponent<Image>();
      EXPECT_EQ(img->sprite, i == chosen ? "UI/ButtonPressed" : "UI/Button") << w.Caption(i);
      const Transform* frame = w.Control(i)->transform.Find("ReplayChosenFrame" + std::to_string(i));
      ASSERT_NE(frame, nullptr);
      EXPECT_EQ(frame->gameObject()->activeInHierarchy(), i == chosen) << w.Caption(i);
    }
    // FC_REPLAY_SHOTS=DIR keeps a picture of each choice to look at.
    if (const char* shots = std::getenv("FC_REPLAY_SHOTS")) {
      std::string error;
      EXPECT_TRUE(RenderScreenshot(w.h.engine(), 540, 1080,
                                   std::string(shots) + "/replay-speed-" + w.Caption(chosen) + ".png", &error))
          << error;
    }
  }
  // And of 4x chosen in a tall phone and on its side, where the controls sit elsewhere.
  if (const char* shots = std::getenv("FC_REPLAY_SHOTS")) {
    for (const auto& [width, height] : {std::pair{1080, 2400}, {1920, 1080}}) {
      Watching other(ReadFile(rec.replay), width, height);
      other.now += 1;
      other.Press(2);
      std::string error;
      const std::string name = std::string(shots) + "/replay-speed-4x-" + std::to_string(width) + "x" +
                               std::to_string(height) + ".png";
      EXPECT_TRUE(RenderScreenshot(other.h.engine(), width, height, name, &error)) << error;
    }
  }
}

}  // namespace
}  // namespace fc
