/*
 * Shows the recorded runs page by page and hands a chosen run's replay path to a hook. Start loads
 * the runs once and takes the pending notice; after that runs_ and page_ decide what appears. Show
 * fills the tall and the wide layout alike, so the page survives a switch between them. Update
 * refills only when the window crosses the width limit.
 */
#include "frontend/records_screen.h"

#include <algorithm>
#include <filesystem>

#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"

namespace fc {

namespace {

constexpr Color kOn{0.96f, 0.93f, 0.86f, 1};
constexpr Color kOff{0.5f, 0.5f, 0.5f, 1};

void Enable(Button* b, bool on) {
  if (!b) return;
  b->interactable = on;
  // The caption is found by name: a button called X needs a child called XText, or its colour does
  // not follow the state.
  if (Transform* caption = b->gameObject()->transform.Find(b->gameObject()->name + "Text"))
    if (Text* t = caption->gameObject()->GetComponent<Text>()) t->color = on ? kOn : kOff;
}

// A replay to watch is a file that is there now, inside the data folder.
bool ReplayThere(const std::string& path) {
  if (path.empty()) return false;
  // With an error code a failed lookup does not throw; it simply counts as no replay.
  std::error_code ec;
  return std::filesystem::is_regular_file(Engine::Current().storage.PathOf(path), ec);
}

}  // namespace

std::function<void(const std::string&)>& RecordsScreen::WatchHook() {
  // A function static, so the hook can be set before a records screen exists and outlasts each
  // one.
  static std::function<void(const std::string&)> hook;
  return hook;
}

std::string RecordsScreen::TitleLine(int rank, const RunEntry& run) {
  return std::to_string(rank) + ". " + (run.won ? "抵达出口" : "倒下") + " · " + run.finished;
}

std::string RecordsScreen::WorldLine(const RunEntry& run) {
  // Tested before the seed because a daily world has a seed too, which would otherwise be shown in
  // place of the day.
  if (!run.daily.empty()) return "今日世界 " + run.daily + (run.repeat ? " · 重玩" : " · 当日首局");
  if (run.seed) return "种子 " + std::to_string(*run.seed);
  return "种子不明";
}

std::string RecordsScreen::SummaryLine(const RunEntry& run) {
  return "回合：" + std::to_string(run.turns) + " · 地图：" + std::to_string(run.maps) +
         " · 击败：" + std::to_string(run.beaten);
}

void RecordsScreen::Start() {
  runs_ = RunRecord::Load();
  page_ = 0;
  notice_ = RunRecord::TakeNotice();
  // -1 equals neither 0 nor 1, so the Update below is sure to pick a layout and fill it.
  shownWide_ = -1;
  Update();
}

void RecordsScreen::Update() {
  const ScreenLayout& l = Engine::Current().input.layout;
  const int isWide = l.CanvasSize().x >= kWideCanvas ? 1 : 0;
  if (isWide == shownWide_) return;
  shownWide_ = isWide;
  if (tall.root) tall.root->SetActive(!isWide);
  if (wide.root) wide.root->SetActive(isWide);
  Show();
}

int RecordsScreen::Pages() const {
  // Rounds up: 11 runs give (11 + 4) / 5 = 3 pages. No runs would give 0, raised to 1 so that the
  // clamp in Show keeps a valid range.
  return std::max<int>(1, (static_cast<int>(runs_.size()) + kRowsPerPage - 1) / kRowsPerPage);
}

void RecordsScreen::Show() {
  page_ = std::clamp(page_, 0, Pages() - 1);
  Fill(tall);
  Fill(wide);
}

void RecordsScreen::Fill(const Layout& l) {
  if (l.noticeText) {
    l.noticeText->text = notice_;
    l.noticeText->gameObject()->SetActive(!notice_.empty());
  }
  for (size_t i = 0; i < l.rows.size(); ++i) {
    const Row& r = l.rows[i];
    // On page_ 2 the row i = 2 shows entry 2 * 5 + 2 = 12, which is rank 13. Rows past the end of
    // runs_ are hidden.
    const size_t at = static_cast<size_t>(page_) * kRowsPerPage + i;
    const bool used = at < runs_.size();
    if (r.root) r.root->SetActive(used);
    if (!used) continue;
    const RunEntry& run = runs_[at];
    if (r.title) r.title->text = TitleLine(static_cast<int>(at) + 1, run);
    if (r.world) r.world->text = WorldLine(run);
    if (r.summary) r.summary->text = SummaryLine(run);
    Enable(r.watch, ReplayThere(run.replay) && WatchHook() != nullptr);
  }
  if (l.emptyText) l.emptyText->gameObject()->SetActive(runs_.empty());
  if (l.pageText) {
    l.pageText->text = std::to_string(page_ + 1) + " / " + std::to_string(Pages());
    l.pageText->gameObject()->SetActive(Pages() > 1);
  }
  Enable(l.previousButton, page_ > 0);
  Enable(l.nextButton, page_ + 1 < Pages());
}

void RecordsScreen::PreviousPage() {
  if (page_ == 0) return;
  --page_;
  Show();
}

void RecordsScreen::NextPage() {
  if (page_ + 1 >= Pages()) return;
  ++page_;
  Show();
}

void RecordsScreen::Watch(int row) {
  const size_t at = static_cast<size_t>(page_) * kRowsPerPage + static_cast<size_t>(row);
  // The row itself must be tested: on page_ 1 a row of -1 wraps round to index 4, which can be a
  // valid entry.
  if (row < 0 || at >= runs_.size()) return;
  const std::string& path = runs_[at].replay;
  // Gone since the page was shown: the button says so rather than doing nothing.
  if (!ReplayThere(path) || !WatchHook()) {
    Show();
    return;
  }
  WatchHook()(path);
}

void RecordsScreen::Back() { SceneManager::LoadScene("MainMenu"); }

}  // namespace fc
