#pragma once
// Plays a recorded run again: the same inputs at the same frames, from the same start, so the
// game goes as it went. A copy of the recorder follows along and says where, if anywhere,
// the game parted from what was recorded.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bot.h"
#include "game/replay.h"

namespace fc {
class Engine;
class GameObject;
class ReplayRecorder;
class Scene;
class Text;
}  // namespace fc

namespace fc::app {

// Why a replay cannot be played, in the player's words: a page shows them where the command
// line prints its own.
struct ReplayRefusal {
  std::string detail;  // for a log: the file and what in it failed
  std::string words;   // for the player
};

// The replay at `path`, read and checked against this game (its version and settings);
// nothing, with *why filled, when it cannot be played.
std::optional<replay::Replay> ReadReplay(const std::filesystem::path& path, const std::string& version,
                                         const std::string& settings, ReplayRefusal* why);

class ReplayPlayback {
 public:
  // `recorder`: the engine's, which playback turns into its follower (it writes nothing).
  ReplayPlayback(Engine& engine, replay::Replay r, std::shared_ptr<ReplayRecorder> recorder);
  ~ReplayPlayback();

  // Loads the menu, then the game as the new game found it. Call once.
  void Begin();
  // One recorded frame: its inputs, then its step; a load jumps to its frame. False once the
  // replay is over (then nothing happens).
  bool StepFrame();
  // Frames until the next turn begins, played; false when the replay ends on the way.
  bool StepToNextTurn();
  bool done() const { return done_; }
  int64_t frame() const { return frame_; }
  int64_t endFrame() const { return endFrame_; }
  int turn() const;  // turns ended so far

  // The game as it stands, in the bot's result line.
  BotResult Result() const;
  // 0 while it plays as recorded; else the turn at whose end it first differed (a turn past the
  // last recorded one when only the end differs).
  int partedAtTurn() const { return parted_; }
  // The ending the recording holds, if it has one.
  const replay::EndState* recordedEnd() const { return hasEnd_ ? &end_ : nullptr; }

 private:
  void Apply(const replay::Event& e);
  void Load(const replay::Event& e);
  void Marker(const replay::Event& e);

  Engine& engine_;
  replay::Replay replay_;
  std::shared_ptr<ReplayRecorder> recorder_;
  size_t next_ = 0;
  int64_t frame_ = 0, endFrame_ = 0;
  float step_ = 1.0f / 60;
  bool done_ = false, hasEnd_ = false;
  replay::EndState end_;
  std::map<int, replay::Event> turns_;  // the recorded turns by number
  int parted_ = 0;
};

// The replay window's controls on the game screen: 暂停 / 继续, 1x, 4x, 16x, 下一回合 and the
// caption under them. A row between the board and the bottom bar; with the board beside, a
// block at the foot of the column left of it, under the stats. Never over the game's buttons.
struct ReplayControls {
  GameObject* root = nullptr;
  std::vector<GameObject*> buttons;  // in the order of `captions`
  Text* caption = nullptr;
};
ReplayControls MakeReplayControls(Scene& s, const std::vector<std::string>& captions);

// `--replay FILE --headless`: prints the result line; 0 when the game went as recorded.
int PlayReplayHeadless(Engine& engine, const std::string& file, const std::string& version,
                       std::shared_ptr<ReplayRecorder> recorder);

}  // namespace fc::app
