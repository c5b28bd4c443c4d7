#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "world/run_record.h"

namespace fc {

class Button;
class GameObject;
class Text;

// The record of finished runs, best first, a page at a time; each run with a button to
// watch its replay. The screen has two layouts: one column on a tall window, and on a wide
// one two columns of larger rows, so every target keeps a finger's size on a phone on its side.
class RecordsScreen : public Component {
 public:
  static constexpr int kRowsPerPage = 5;
  // The canvas width the wide layout takes (canvas units): narrower windows get the tall one.
  static constexpr float kWideCanvas = 3200;

  struct Row {
    GameObject* root = nullptr;
    Text* title = nullptr;    // rank, how it ended, the day it ended
    Text* world = nullptr;    // the seed or the day's world, and whether a repeat
    Text* summary = nullptr;  // turns, maps, enemies beaten
    Button* watch = nullptr;
  };
  struct Layout {
    GameObject* root = nullptr;
    std::vector<Row> rows;
    Text* pageText = nullptr;
    Text* emptyText = nullptr;
    Text* noticeText = nullptr;
    Button* previousButton = nullptr;
    Button* nextButton = nullptr;
  };
  Layout tall, wide;

  // What 观看 does with a replay's path (relative to the data folder); set by the app.
  static std::function<void(const std::string&)>& WatchHook();

  // Reads the record (moving a damaged one aside) and shows the first page.
  void Start() override;
  // Shows the layout that fits the window, when its shape changes.
  void Update() override;
  void PreviousPage();
  void NextPage();
  void Watch(int row);
  void Back();

  int page() const { return page_; }
  const std::vector<RunEntry>& runs() const { return runs_; }

  // The texts of one run's row, as the screen shows them.
  static std::string TitleLine(int rank, const RunEntry& run);
  static std::string WorldLine(const RunEntry& run);
  static std::string SummaryLine(const RunEntry& run);

 private:
  void Show();
  void Fill(const Layout& l);
  int Pages() const;
  std::string notice_;
  int shownWide_ = -1;
  std::vector<RunEntry> runs_;
  int page_ = 0;
};

}  // namespace fc
