#pragma once
// Every game records itself: the recorder listens where input reaches the game (the engine's
// click and pause hooks, and each frame's pointer and keys once the widgets have had them)
// and keeps the run's replay in the data folder. It only reads; the game plays the same with
// it or without it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/replay.h"
#include "platform/scene/object_ref.h"
#include "platform/storage/storage.h"

namespace fc {

class Engine;
class GameObject;

class ReplayRecorder : public std::enable_shared_from_this<ReplayRecorder> {
 public:
  // Listens to `engine` from now on, for as long as the returned recorder lives (the engine's
  // hooks hold it weakly). `version` is the game's.
  static std::shared_ptr<ReplayRecorder> Install(Engine& engine, std::string version);
  // The recorder installed last in the current engine that still lives; null when none.
  static ReplayRecorder* Current();

  // The replay file of the run being recorded, or of the one just ended until the next
  // begins, relative to the data folder ("replays/..."); empty when there is none.
  std::string CurrentReplayFile() const;

  // Frames of a run count from here (the header's lead is the frames before the game began).
  void MarkRunStart();
  // Ends the run being recorded with `end` and writes it out.
  void EndRun(const std::string& end);
  // Records a game that playback started itself, in memory only: what it would have written
  // is compared with what was recorded.
  void StartShadow();
  void StopShadow() { recording_ = false; }
  // A load made by playback: the turns counted so far stand.
  void NoteShadowLoad(int64_t nextFrame);
  // Playback's own copy writes nothing.
  void SetWrites(bool on) { writes_ = on; }
  // Called with each turn and end the recorder writes.
  std::function<void(const replay::Event&)> onMarker;

  bool recording() const { return recording_; }
  const std::string& text() const { return text_; }
  int turns() const { return turns_; }
  // Frames since the game began, as its replay counts them.
  int64_t Frame() const { return steps_ - startStep_; }

  ~ReplayRecorder();

 private:
  ReplayRecorder(Engine& engine, std::string version);
  void AfterTasks();
  void Clicked(GameObject& widget, bool done);
  void Skipped(double seconds);
  void SceneChanging(const std::string& to);
  void BeginNewRun();
  bool ContinueRunOfSave(bool loadTip);
  void Add(const replay::Event& e);
  void Write();
  replay::EndState EndNow(const std::string& end) const;
  replay::TurnState StateNow();
  void CheckSave();
  void SettleSaves();

  Engine& engine_;
  std::string version_, settings_;
  bool recording_ = false, writes_ = true, full_ = false, endTurnPending_ = false;
  std::string file_;  // relative to the data folder
  std::string text_;
  int64_t steps_ = 0, startStep_ = 0, markStep_ = 0;
  int turns_ = 0, turnsAtLastWrite_ = 0;
  float lastStep_ = 0;
  struct Mark {
    size_t bytes = 0;
    int turns = 0;
    float step = 0;
  };
  std::map<std::string, Mark> saves_;  // by the save's hash: where the replay stood
  struct PendingSave {
    int64_t frame = 0;
    size_t bytes = 0;  // where its line goes
    int turns = 0;
    float step = 0;
    Storage::Identity identity;
    bool settled = false;  // hashed, or found gone
  };
  std::optional<PendingSave> pending_;  // the newest save
  // The one before it: the next save renamed it to the backup, which a load takes when the
  // save is damaged.
  std::optional<PendingSave> before_;
  void Settle(std::optional<PendingSave>& p, const std::string& fileName);
  ObjectRef playerRef_;
  std::shared_ptr<ReplayRecorder*> slot_;
  uint64_t lastSaveSize_ = 0;
  int64_t lastSaveTime_ = 0;
};

}  // namespace fc
