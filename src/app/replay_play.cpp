#include "app/replay_play.h"

#include "game/game_manager.h"
#include "game/replay_recorder.h"
#include "platform/core/text_out.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "scenes/widgets.h"
#include "world/my_util.h"
#include "world/save_data.h"

namespace fc::app {

using replay::Event;

namespace {

// The clocks as the recording found them where the game began or the load came: what the
// replay does not hold (the menu, the play a load undid) then weighs nothing.
void SetClock(Engine& engine, const replay::Clock& c) {
  engine.time.frameCount = c.frames;
  engine.time.unscaledTime = c.real;
  engine.time.time = c.game;
  engine.time.timeScale = c.scale;
}

}  // namespace

std::optional<replay::Replay> ReadReplay(const std::filesystem::path& path, const std::string& version,
                                         const std::string& settings, ReplayRefusal* why) {
  auto refuse = [why](std::string detail, std::string words) {
    *why = {std::move(detail), std::move(words)};
    return std::nullopt;
  };
  std::string text;
  switch (ReadRegularFile(path, replay::kMaxBytes, true, text)) {
    case FileRead::kOk: break;
    case FileRead::kMissing: return refuse("no replay at " + path.string(), "找不到回放");
    case FileRead::kTooLarge: return refuse(path.string() + " is larger than a replay can be", "回放文件过大");
    default: return refuse("cannot read " + path.string(), "无法读取回放");
  }
  std::string fault;
  auto r = replay::Parse(text, &fault);
  if (!r) return refuse(path.string() + " is no replay this game can play (" + fault + ")", "这不是本游戏的回放");
  if (r->version != version)
    return refuse(path.string() + " was recorded by version " + r->version + ", this is " + version,
                  "回放来自版本 " + r->version + "，本游戏为 " + version);
  if (r->settings != settings)
    return refuse(path.string() + " was played with other settings or definitions than these",
                  "回放的游戏设置与本游戏不同");
  return r;
}

ReplayPlayback::ReplayPlayback(Engine& engine, replay::Replay r, std::shared_ptr<ReplayRecorder> recorder)
    : engine_(engine), replay_(std::move(r)), recorder_(std::move(recorder)) {
  const auto& ev = replay_.events;
  for (const Event& e : ev) {
    if (e.kind == Event::Kind::kTurn) turns_[e.turn] = e;
    if (e.kind == Event::Kind::kEnd) {
      hasEnd_ = true;
      end_ = e.result;
    }
  }
  // A replay cut short (the game stopped before it could end it) plays what it has.
  endFrame_ = ev.empty() ? 0 : hasEnd_ ? ev.back().frame : ev.back().frame + 1;
}

ReplayPlayback::~ReplayPlayback() {
  if (recorder_) {
    recorder_->onMarker = nullptr;
    recorder_->StopShadow();
  }
}

void ReplayPlayback::Begin() {
  engine_.scenes.LoadNow("MainMenu");
  engine_.Step(step_);
  // As the menu leaves it for a new world.
  SaveData::SetInstance(nullptr);
  if (replay_.world || !replay_.daily.empty()) {
    SaveData::Instance().worldSeed = replay_.world;
    SaveData::Instance().dailyWorld = replay_.daily;
  }
  GameManager::isLoadGame = false;
  engine_.random.Restore(replay_.seed, replay_.draws);
  SetClock(engine_, replay_.clock);
  engine_.scenes.LoadNow("Main");
  if (recorder_) {
    recorder_->StartShadow();
    recorder_->onMarker = [this](const Event& e) { Marker(e); };
  }
  frame_ = 0;
  done_ = endFrame_ == 0;
}

void ReplayPlayback::Marker(const Event& e) {
  if (parted_) return;
  if (e.kind == Event::Kind::kTurn) {
    auto it = turns_.find(e.turn);
    if (it == turns_.end() || it->second.frame != e.frame || !(it->second.state == e.state)) parted_ = e.turn;
  }
}

void ReplayPlayback::Load(const Event& e) {
  // The save the replay made at this point is in this folder too: the game wrote it again.
  MyUtil::LoadSaveData();
  GameManager::isLoadGame = e.loadTip;
  engine_.random.Restore(e.seed, e.draws);
  SetClock(engine_, e.clock);
  engine_.scenes.LoadNow("Main");
  frame_ = e.frame + 1;
  if (recorder_) recorder_->NoteShadowLoad(frame_);
}

void ReplayPlayback::Apply(const Event& e) {
  switch (e.kind) {
    case Event::Kind::kStep: step_ = e.step; break;
    case Event::Kind::kSkip: engine_.SkipTime(e.skip); break;
    case Event::Kind::kClick:
      if (GameObject* o = engine_.scenes.Find(e.text)) {
        if (auto* b = o->GetComponent<Button>()) b->Click();
        else if (auto* t = o->GetComponent<Toggle>()) t->Click();
      }
      break;
    case Event::Kind::kTap: engine_.input.QueueTapAtWorld(Vec2(static_cast<float>(e.x), static_cast<float>(e.y))); break;
    case Event::Kind::kKey: engine_.input.QueueKey(static_cast<Key>(replay::KeyFromName(e.text))); break;
    default: break;  // turns, saves and the end are what the game did, not what it was given
  }
}

bool ReplayPlayback::StepFrame() {
  if (done_) return false;
  const auto& ev = replay_.events;
  // A load goes back to a save: what was played after that save is not in the replay.
  if (next_ < ev.size() && ev[next_].kind == Event::Kind::kLoad) {
    Load(ev[next_++]);
    return true;
  }
  while (next_ < ev.size() && ev[next_].frame <= frame_ && ev[next_].kind != Event::Kind::kLoad) {
    const Event& e = ev[next_++];
    if (e.kind == Event::Kind::kEnd) {
      done_ = true;
      break;
    }
    Apply(e);
  }
  if (done_ || frame_ >= endFrame_) {
    done_ = true;
    if (!parted_ && hasEnd_) {
      const BotResult r = Result();
      const bool same = r.end == end_.end && r.turns == end_.turns && r.mapsVisited == end_.maps &&
                        r.worldX == end_.worldX && r.worldY == end_.worldY && r.hp == end_.hp &&
                        r.food == end_.food && r.action == end_.action;
      if (!same) parted_ = turn() + 1;
    }
    return false;
  }
  engine_.Step(step_);
  ++frame_;
  return true;
}

bool ReplayPlayback::StepToNextTurn() {
  const int now = turn();
  while (turn() == now)
    if (!StepFrame()) return false;
  return true;
}

int ReplayPlayback::turn() const { return recorder_ ? recorder_->turns() : 0; }

BotResult ReplayPlayback::Result() const {
  const SaveData& s = SaveData::Instance();
  BotResult r;
  r.seed = replay_.seed;
  r.won = GameManager::WinningTheGame();
  // How it ended is the game's where the game says so; the rest (a bot's turn limit, a player
  // who left) only the recording knows.
  r.end = r.won ? "won" : s.playerHp == 0 ? "dead" : hasEnd_ ? end_.end : "left";
  r.turns = turn();
  r.mapsVisited = static_cast<int>(s.mainMapDatas.size());
  r.worldX = s.nowPositionInMapIntX;
  r.worldY = s.nowPositionInMapIntY;
  r.hp = s.playerHp;
  r.food = s.playerFood;
  r.action = s.playerAction;
  r.frames = replay_.lead + frame_;
  return r;
}

ReplayControls MakeReplayControls(Scene& s, const std::vector<std::string>& captions) {
  ReplayControls out;
  GameObject* canvas = widgets::MakeCanvas(s, "ReplayCanvas");
  out.root = canvas;
  // Kept to the bottom over the bottom bar; with the board beside, to the foot of the left
  // column (the bottom bar stands in the right one).
  GameObject* panel = widgets::Keep(
      widgets::MakeNode(s, &canvas->transform, "ReplayControls", {0, -ScreenLayout::kCanvasH / 2 + 340}, {1040, 230}),
      {0, -1}, -1);
  widgets::Beside(panel, std::nullopt, {460, 480});
  // A sixth control (返回, where the window cannot be closed) makes the row narrower, and
  // beside the board it joins 暂停 and 下一回合 in a row of three over the speeds.
  const size_t n = captions.size();
  const bool six = n > 5;
  const float w = six ? 164 : 196, h = widgets::kTouch, gap = six ? 8 : 12;
  const int px = six ? 34 : 40;
  const float left = -(w * static_cast<float>(n) + gap * static_cast<float>(n - 1)) / 2 + w / 2;
  // Beside: 暂停 and 下一回合 over the three speeds, each of a landscape button's height.
  const Vec2 besidePos[] = {{-120, 150}, {-160, -40}, {0, -40}, {160, -40}, {120, 150}};
  const Vec2 besideSize[] = {{220, 170}, {140, 170}, {140, 170}, {140, 170}, {220, 170}};
  const Vec2 besidePosSix[] = {{-160, 150}, {-160, -40}, {0, -40}, {160, -40}, {0, 150}, {160, 150}};
  const Vec2 besideSizeSix[] = {{140, 170}, {140, 170}, {140, 170}, {140, 170}, {170, 170}, {140, 170}};
  for (size_t i = 0; i < n; ++i) {
    const Vec2 pos{left + static_cast<float>(i) * (w + gap), 40};
    GameObject* o = widgets::MakeNode(s, &panel->transform, "ReplayControl" + std::to_string(i), pos, {w, h});
    auto* img = o->AddComponent<Image>();
    img->sprite = "UI/Button";
    img->sliced = true;
    GameObject* label = widgets::MakeLabel(s, &o->transform, "ReplayControlText" + std::to_string(i), captions[i],
                                           {0, 0}, {w - 16, h - 16}, px)
                            ->gameObject();
    if (six ? i < std::size(besidePosSix) : i < std::size(besidePos)) {
      const Vec2 at = six ? besidePosSix[i] : besidePos[i], size = six ? besideSizeSix[i] : besideSize[i];
      widgets::Beside(o, at, size);
      widgets::Beside(label, Vec2{0, 0}, size - Vec2{16, 16});
    }
    out.buttons.push_back(o);
  }
  GameObject* status = widgets::MakeNode(s, &panel->transform, "ReplayStatus", {0, -68}, {1000, 56});
  widgets::Beside(status, Vec2{0, -185}, {460, 56});
  out.caption = widgets::MakeLabel(s, &status->transform, "ReplayStatusText", "", {0, 0}, {1000, 56}, 34);
  widgets::Beside(out.caption->gameObject(), Vec2{0, 0}, {460, 56});
  return out;
}

int PlayReplayHeadless(Engine& engine, const std::string& file, const std::string& version,
                       std::shared_ptr<ReplayRecorder> recorder) {
  ReplayRefusal why;
  auto r = ReadReplay(file, version, replay::SettingsHash(engine.resources.root()), &why);
  if (!r) {
    WriteText(stderr, "farcorner: " + why.detail + "\n");
    return 1;
  }
  ReplayPlayback play(engine, std::move(*r), recorder);
  play.Begin();
  while (play.StepFrame()) {
  }
  if (!WriteText(stdout, ToJson(play.Result()) + "\n") || std::fflush(stdout) != 0) {
    WriteText(stderr, "farcorner: cannot write the result to standard output\n");
    return 1;
  }
  if (play.partedAtTurn()) {
    WriteText(stderr, "farcorner: the game parted from its recording at turn " + std::to_string(play.partedAtTurn()) + "\n");
    return 1;
  }
  if (!play.recordedEnd()) WriteText(stderr, "farcorner: the replay stops before its game ended\n");
  return 0;
}

}  // namespace fc::app
