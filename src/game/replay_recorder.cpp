#include "game/replay_recorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "world/my_data.h"
#include "world/my_util.h"
#include "world/save_data.h"

namespace fc {

namespace {

namespace fs = std::filesystem;
using replay::Event;

// The recorder installed in an engine, one per engine.
struct InstalledRecorder {
  std::weak_ptr<ReplayRecorder> r;
};
std::weak_ptr<ReplayRecorder>& Installed(Engine& engine) { return engine.Local<InstalledRecorder>().r; }

// The board's rounding, so a tap between cells lands where the player's own tap did.
int RoundCell(float v) {
  const float c = std::ceil(v);
  return static_cast<int>(c) - (c - v >= 0.5f ? 1 : 0);
}

std::string SaveName() {
  const std::string& name = MyData::Instance().SAVE_DATA_FILE_NAME;
  return Storage::IsPlainFileName(name) && name != PlayerPrefs::kFileName ? name : MyData().SAVE_DATA_FILE_NAME;
}

// "run-20261226-184501-123.jsonl": the run's start in UTC, so names sort as runs began.
std::string RunName(int clash) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[80];
  const int n = std::snprintf(buf, sizeof buf, "run-%04d%02d%02d-%02d%02d%02d-%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                              tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  if (clash > 0 && n > 0 && n < static_cast<int>(sizeof buf))
    std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), "-%d", clash);
  return std::string(buf) + ".jsonl";
}

replay::Clock ClockOf(const Time::State& t) {
  replay::Clock c;
  c.frames = t.frameCount;
  c.real = t.unscaledTime;
  c.game = t.time;
  c.scale = t.timeScale;
  return c;
}

std::vector<std::string> RunFiles(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (n.rfind("run-", 0) == 0 && it->path().extension() == ".jsonl") names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A kept run whose replay saved the save of `hash`, cut just after that save's line; the
// newest of them, written by this version with these settings.
struct OlderRun {
  std::string name, text;
  int turns = 0;
  float step = 0;
  int64_t lastFrame = -1;
};
std::optional<OlderRun> FindOlderRun(const fs::path& dir, const std::string& hash, const std::string& version,
                                     const std::string& settings) {
  std::vector<std::string> runs = RunFiles(dir);
  const std::string needle = "\"save\":\"" + hash + "\"";
  for (auto name = runs.rbegin(); name != runs.rend(); ++name) {
    std::string text;
    if (ReadRegularFile(dir / *name, replay::kMaxBytes, false, text) != FileRead::kOk) continue;
    const size_t at = text.find(needle);
    if (at == std::string::npos) continue;
    const size_t nl = text.find('\n', at);
    text.resize(nl == std::string::npos ? text.size() : nl + 1);
    if (nl == std::string::npos) text += '\n';
    std::string why;
    auto r = replay::Parse(text, &why);
    if (!r || r->version != version || r->settings != settings) continue;
    OlderRun run;
    for (const replay::Event& e : r->events) {
      if (e.kind == replay::Event::Kind::kTurn) run.turns = e.turn;
      if (e.kind == replay::Event::Kind::kStep) run.step = e.step;
      run.lastFrame = e.frame;
    }
    run.name = *name;
    run.text = std::move(text);
    return run;
  }
  return std::nullopt;
}


}  // namespace

std::shared_ptr<ReplayRecorder> ReplayRecorder::Install(Engine& engine, std::string version) {
  std::shared_ptr<ReplayRecorder> r(new ReplayRecorder(engine, std::move(version)));
  // The hooks outlive the recorder: they reach it through a slot its destructor empties (a
  // plain read each frame, where a weak pointer would lock).
  r->slot_ = std::make_shared<ReplayRecorder*>(r.get());
  std::shared_ptr<ReplayRecorder*> slot = r->slot_;
  engine.AddAfterTasksHook([slot](Engine&) {
    if (ReplayRecorder* me = *slot) me->AfterTasks();
  });
  engine.onWidgetClicked = [slot](GameObject& w, bool done) {
    if (ReplayRecorder* me = *slot) me->Clicked(w, done);
  };
  engine.onTimeSkipped = [slot](double s) {
    if (ReplayRecorder* me = *slot) me->Skipped(s);
  };
  Installed(engine) = r;
  return r;
}

ReplayRecorder* ReplayRecorder::Current() {
  return Engine::HasCurrent() ? Installed(Engine::Current()).lock().get() : nullptr;
}

ReplayRecorder::ReplayRecorder(Engine& engine, std::string version)
    : engine_(engine), version_(std::move(version)), settings_(replay::SettingsHash(engine.resources.root())) {}

ReplayRecorder::~ReplayRecorder() {
  if (slot_) *slot_ = nullptr;
}

std::string ReplayRecorder::CurrentReplayFile() const {
  return writes_ && !file_.empty() ? std::string(replay::kFolder) + "/" + file_ : std::string();
}

void ReplayRecorder::MarkRunStart() { markStep_ = steps_; }

void ReplayRecorder::Add(const Event& e) {
  if (!recording_) return;
  // A run that outgrew its bound keeps its start; only its end line may still come.
  if (full_ && e.kind != Event::Kind::kEnd) return;
  text_ += replay::EventLine(e);
  text_ += '\n';
  if (text_.size() > replay::kMaxBytes - replay::kMaxLineBytes) full_ = true;
  if ((e.kind == Event::Kind::kTurn || e.kind == Event::Kind::kEnd) && onMarker) onMarker(e);
}

void ReplayRecorder::AfterTasks() {
  const int64_t step = steps_++;
  if (recording_) {
    const int64_t f = step - startStep_;
    const Time::State& t = engine_.time;
    if (t.unscaledDeltaTime != lastStep_) {
      lastStep_ = t.unscaledDeltaTime;
      Event e;
      e.kind = Event::Kind::kStep;
      e.frame = f;
      e.step = lastStep_;
      Add(e);
    }
    const Input::FrameState& fr = engine_.input.frame;
    // A press no widget took went to the board.
    if (fr.down && !fr.downForUi) {
      const Vec2 w = engine_.input.layout.ScreenToWorld(fr.position);
      Event e;
      e.kind = Event::Kind::kTap;
      e.frame = f;
      e.x = std::clamp(RoundCell(w.x), -replay::kMaxCell, replay::kMaxCell);
      e.y = std::clamp(RoundCell(w.y), -replay::kMaxCell, replay::kMaxCell);
      Add(e);
    }
    for (Key k : fr.keysLeft) {
      Event e;
      e.kind = Event::Kind::kKey;
      e.frame = f;
      e.text = replay::KeyName(static_cast<int>(k));
      if (!e.text.empty()) Add(e);
    }
  }
  if (engine_.scenes.HasPendingLoad()) SceneChanging(engine_.scenes.PendingLoad());
}

void ReplayRecorder::Clicked(GameObject& widget, bool done) {
  if (!recording_) return;
  if (!done) {
    Event e;
    e.kind = Event::Kind::kClick;
    e.frame = Frame();
    e.text = widget.name;
    if (e.text.empty() || e.text.size() > replay::kMaxNameBytes) return;
    Add(e);
    endTurnPending_ = widget.name == "EndTurnButton" || widget.name == "EndTurnYesButton";
    return;
  }
  if (endTurnPending_) {
    endTurnPending_ = false;
    // The game manager holds its screen's question: no walk of the scene each turn.
    GameManager* gm = GameManager::Instance();
    GameObject* question = gm ? gm->EndTurnQuestionPanel : nullptr;
    // The turn ended unless the button only asked first.
    if (widget.name == "EndTurnYesButton" || !(question && question->activeInHierarchy())) {
      Event e;
      e.kind = Event::Kind::kTurn;
      e.frame = Frame();
      e.turn = ++turns_;
      e.state = StateNow();
      Add(e);
      if (turns_ - turnsAtLastWrite_ >= 25) Write();
    }
  }
  CheckSave();
}

void ReplayRecorder::Skipped(double seconds) {
  if (!recording_) return;
  Event e;
  e.kind = Event::Kind::kSkip;
  e.frame = Frame();
  e.skip = seconds;
  Add(e);
}

// A save that reached the disk is a point a load may come back to: the newest, or the one
// before it, which the newest renamed to the backup (a load takes it when the save is
// damaged). Older ones no load can reach. So saves are noted here and hashed only when the
// replay is next written or a load comes: a bot that saves after every journey hashes few
// of its saves.
void ReplayRecorder::CheckSave() {
  if (!writes_) return;
  const Storage::Identity id = engine_.storage.IdentityOf(SaveName());
  if (!id.valid || (id.size == lastSaveSize_ && id.modifiedNs == lastSaveTime_)) return;
  lastSaveSize_ = id.size;
  lastSaveTime_ = id.modifiedNs;
  // A save renames the one it replaces to the backup; a file written over the save by
  // anything else leaves the backup as it was.
  const Storage::Identity backup = engine_.storage.IdentityOf(MyUtil::BackupFileName(SaveName()));
  if (pending_ && backup == pending_->identity) before_ = pending_;
  else if (!(before_ && backup == before_->identity)) before_.reset();
  pending_ = PendingSave{Frame(), text_.size(), turns_, lastStep_, id};
}

void ReplayRecorder::SettleSaves() {
  // The older first: its line comes before the newest's.
  Settle(before_, MyUtil::BackupFileName(SaveName()));
  Settle(pending_, SaveName());
}

void ReplayRecorder::Settle(std::optional<PendingSave>& slot, const std::string& fileName) {
  if (!slot || slot->settled) return;
  slot->settled = true;
  const PendingSave p = *slot;
  if (full_ || !recording_ || p.bytes > text_.size()) return;
  // Saved over since, or gone (a win deletes it): nothing left to come back to.
  if (!(engine_.storage.IdentityOf(fileName) == p.identity)) return;
  auto bytes = engine_.storage.Read(fileName);
  if (!bytes) return;
  const std::string hash = replay::HashBytes(*bytes);
  if (saves_.count(hash)) return;  // the same game as a point already marked
  Event e;
  e.kind = Event::Kind::kSave;
  e.frame = p.frame;
  e.text = hash;
  // In its place among the lines: what came after it came at its frame or later.
  const std::string line = replay::EventLine(e) + "\n";
  text_.insert(p.bytes, line);
  for (auto& [h, mark] : saves_)
    if (mark.bytes > p.bytes) mark.bytes += line.size();
  for (std::optional<PendingSave>* other : {&before_, &pending_})
    if (*other && !(*other)->settled && (*other)->bytes >= p.bytes) (*other)->bytes += line.size();
  saves_[hash] = Mark{p.bytes + line.size(), p.turns, p.step};
}

replay::TurnState ReplayRecorder::StateNow() {
  replay::TurnState s;
  if (GameManager* gm = GameManager::Instance()) {
    s.hp = gm->HP();
    s.food = gm->Food();
    s.action = gm->Action();
  }
  // Looked up again only when the game screen is made again.
  GameObject* p = playerRef_.Get();
  if (!p) playerRef_ = ObjectRef(p = engine_.scenes.Find("Player"));
  if (p) {
    const Vec3 at = p->transform.position();
    s.cellX = std::clamp(RoundCell(at.x), -replay::kMaxCell, replay::kMaxCell);
    s.cellY = std::clamp(RoundCell(at.y), -replay::kMaxCell, replay::kMaxCell);
  }
  const SaveData& d = SaveData::Instance();
  s.worldX = std::clamp(d.nowPositionInMapIntX, -replay::kMaxCell, replay::kMaxCell);
  s.worldY = std::clamp(d.nowPositionInMapIntY, -replay::kMaxCell, replay::kMaxCell);
  return s;
}

replay::EndState ReplayRecorder::EndNow(const std::string& end) const {
  replay::EndState r;
  const SaveData& s = SaveData::Instance();
  r.end = end;
  r.turns = turns_;
  r.maps = static_cast<int>(s.mainMapDatas.size());
  r.worldX = std::clamp(s.nowPositionInMapIntX, -replay::kMaxCell, replay::kMaxCell);
  r.worldY = std::clamp(s.nowPositionInMapIntY, -replay::kMaxCell, replay::kMaxCell);
  r.hp = s.playerHp;
  r.food = s.playerFood;
  r.action = s.playerAction;
  return r;
}

void ReplayRecorder::SceneChanging(const std::string& to) {
  const bool fromMain = SceneManager::ActiveSceneName() == "Main";
  if (to != "Main") {
    // Leaving the game: the run is over as far as this visit goes.
    if (recording_ && fromMain) {
      const std::string end = GameManager::WinningTheGame() ? "won" : SaveData::Instance().playerHp == 0 ? "dead" : "left";
      EndRun(end);
    }
    return;
  }
  if (!writes_) return;  // playback starts its games itself
  // The game scene again without a load: a journey to the next map, the same run.
  if (fromMain && !GameManager::isLoadGame) return;
  // A new world has no save yet: the menu let go of the old one (or began a fresh one that
  // holds only its seed).
  const std::shared_ptr<SaveData> held = SaveData::HeldInstance();
  if (!fromMain && !GameManager::isLoadGame && (!held || held->mainMapDatas.empty())) {
    if (recording_) EndRun("left");
    BeginNewRun();
    return;
  }
  if (!ContinueRunOfSave(GameManager::isLoadGame)) {
    // A save this game cannot trace back to its new game: nothing to record that would
    // play the same.
    if (recording_) EndRun("left");
    recording_ = false;
    file_.clear();
  }
}

void ReplayRecorder::BeginNewRun() {
  text_.clear();
  saves_.clear();
  full_ = false;
  turns_ = turnsAtLastWrite_ = 0;
  lastStep_ = 0;
  const int64_t step = steps_;  // the load comes at the end of this frame: the game begins next
  startStep_ = step;
  replay::Replay r;
  r.version = version_;
  r.settings = settings_;
  r.seed = engine_.random.seed();
  r.draws = engine_.random.draws();
  r.lead = std::max<int64_t>(0, step - markStep_);
  r.clock = ClockOf(engine_.time);
  if (const std::shared_ptr<SaveData> world = SaveData::HeldInstance()) {
    r.world = world->worldSeed;
    r.daily = world->dailyWorld;
  }
  text_ = replay::HeaderLine(r) + "\n";
  recording_ = true;
  // A save standing there already is another world's (the tutorial's way in keeps it): only
  // one written from now on is this run's.
  const Storage::Identity id = engine_.storage.IdentityOf(SaveName());
  lastSaveSize_ = id.size;
  lastSaveTime_ = id.modifiedNs;
  pending_.reset();
  before_.reset();
  file_.clear();
  const fs::path dir = engine_.storage.PathOf(replay::kFolder);
  for (int clash = 0; clash < 100 && file_.empty(); ++clash) {
    std::error_code ec;
    const std::string name = RunName(clash);
    if (!fs::exists(dir / name, ec)) file_ = name;
  }
  Write();
  // The newest runs are kept; the one just begun is the newest.
  std::vector<std::string> runs = RunFiles(dir);
  for (size_t i = 0; i + replay::kKeptRuns < runs.size(); ++i)
    if (runs[i] != file_) {
      std::error_code ec;
      fs::remove(dir / runs[i], ec);
    }
}

bool ReplayRecorder::ContinueRunOfSave(bool loadTip) {
  SettleSaves();
  // The file the game really loaded: the save, or its backup when the save was damaged; the
  // save as it stands when no load came just now (a game the menu held on to).
  const std::string backup = MyUtil::BackupFileName(SaveName());
  auto bytes = engine_.storage.Read(MyUtil::TakeLoadedFileName() == backup ? backup : SaveName());
  if (!bytes) return false;
  const std::string hash = replay::HashBytes(*bytes);
  const int64_t step = steps_ - 1;  // the frame whose end loads the game
  std::string kept;
  Mark mark;
  int64_t lastFrame = -1;
  bool sameRun = false;
  if (auto it = saves_.find(hash); recording_ && it != saves_.end()) {
    mark = it->second;
    kept = text_.substr(0, mark.bytes);
    sameRun = true;
  } else {
    // The run of that save may be an older one: the newest that saved it.
    std::optional<OlderRun> older = FindOlderRun(engine_.storage.PathOf(replay::kFolder), hash, version_, settings_);
    if (!older) return false;
    mark.turns = older->turns;
    mark.step = older->step;
    lastFrame = older->lastFrame;
    if (recording_) EndRun("left");
    kept = std::move(older->text);
    file_ = std::move(older->name);
    saves_.clear();
  }
  text_ = std::move(kept);
  // Points past the cut are gone with the play after them.
  std::erase_if(saves_, [this](const auto& s) { return s.second.bytes > text_.size(); });
  pending_.reset();
  before_.reset();
  full_ = false;
  turns_ = turnsAtLastWrite_ = mark.turns;
  lastStep_ = mark.step;
  // The load's frame: where this run stands, or just after what was kept of an older one.
  const int64_t loadFrame = sameRun ? step - startStep_ : lastFrame + 1;
  startStep_ = step - loadFrame;
  recording_ = true;
  Event e;
  e.kind = Event::Kind::kLoad;
  e.frame = loadFrame;
  e.seed = engine_.random.seed();
  e.draws = engine_.random.draws();
  e.loadTip = loadTip;
  e.clock = ClockOf(engine_.time);
  Add(e);
  saves_[hash] = Mark{text_.size(), turns_, lastStep_};
  Write();
  return true;
}

void ReplayRecorder::EndRun(const std::string& end) {
  if (!recording_) return;
  Event e;
  e.kind = Event::Kind::kEnd;
  e.frame = Frame();
  e.result = EndNow(end);
  Add(e);
  Write();
  recording_ = false;
}

void ReplayRecorder::StartShadow() {
  pending_.reset();
  before_.reset();
  text_.clear();
  saves_.clear();
  full_ = false;
  turns_ = turnsAtLastWrite_ = 0;
  lastStep_ = 0;
  startStep_ = steps_;
  writes_ = false;
  recording_ = true;
}

void ReplayRecorder::NoteShadowLoad(int64_t nextFrame) { startStep_ = steps_ - nextFrame; }

void ReplayRecorder::Write() {
  SettleSaves();
  turnsAtLastWrite_ = turns_;
  if (!writes_ || file_.empty()) return;
  const fs::path dir = engine_.storage.PathOf(replay::kFolder);
  std::error_code ec;
  fs::create_directories(dir, ec);
  // A run that cannot be written (full disk, read-only) is played all the same.
  Storage::WriteFileAtomic(dir / file_, text_);
}

}  // namespace fc
