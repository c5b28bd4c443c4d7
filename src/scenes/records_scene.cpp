// The record of runs: the menu's art behind, a page of runs, paging and the way back, on
// the 1080 x 2160 portrait canvas (origin at the centre, y up).
#include "frontend/records_screen.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "scenes/scenes.h"
#include "scenes/widgets.h"

namespace fc {

namespace {

constexpr Vec2 kRowSize{960, 250};
constexpr float kFirstRowY = 640, kRowStep = 265;
constexpr Vec2 kWatchSize{240, 150};
constexpr Vec2 kNavSize{300, 160};
constexpr Color kRowFace{0.133f, 0.098f, 0.184f, 1};

}  // namespace

void BuildRecordsScene(Scene& s) {
  GameObject* managerObject = s.CreateGameObject("RecordsScreen");
  auto* screen = managerObject->AddComponent<RecordsScreen>();

  widgets::MakeGround(s, "RecordsBackground", "UI/MenuBackground");
  GameObject* canvas = widgets::MakeCanvas(s, "Canvas");
  Transform* root = &canvas->transform;
  widgets::MakePicture(s, root, "RecordsIcon", "UI/IconTutorial", {-190, 900}, {120, 120});
  Text* title = widgets::MakeLabel(s, root, "RecordsTitle", "记录", {40, 900}, {400, 150}, 110, widgets::kAccent);
  title->bold = true;
  title->outline = true;

  for (int i = 0; i < RecordsScreen::kRowsPerPage; ++i) {
    const std::string name = "RecordRow" + std::to_string(i);
    const Vec2 at{0, kFirstRowY - kRowStep * static_cast<float>(i)};
    // An opaque face under the frame keeps the art behind from crossing the text.
    GameObject* row = widgets::MakeNode(s, root, name, at, kRowSize);
    widgets::MakeNode(s, &row->transform, name + "Fill", {0, 0}, kRowSize - Vec2{24, 24})
        ->AddComponent<Image>()
        ->color = kRowFace;
    GameObject* frame = widgets::MakePanel(s, &row->transform, name + "Frame", {0, 0}, kRowSize, false);
    Transform* f = &frame->transform;
    RecordsScreen::Row r;
    r.root = row;
    r.title = widgets::MakeLabel(s, f, name + "Title", "", {-130, 70}, {640, 70}, 46, widgets::kAccent,
                                 Text::Align::Left);
    r.title->bold = true;
    r.world = widgets::MakeLabel(s, f, name + "World", "", {-130, 0}, {640, 60}, 40, widgets::kInk, Text::Align::Left);
    r.summary =
        widgets::MakeLabel(s, f, name + "Summary", "", {-130, -68}, {640, 60}, 40, widgets::kInk, Text::Align::Left);
    r.watch = widgets::MakeButton(s, f, name + "Watch", "观看", {330, 0}, kWatchSize, [screen, i] { screen->Watch(i); },
                                  "", 50);
    screen->rows.push_back(r);
  }

  screen->emptyText = widgets::MakeLabel(s, root, "RecordsEmptyText", "还没有走完的一局", {0, 300}, {900, 120}, 56);
  screen->emptyText->outline = true;
  screen->pageText = widgets::MakeLabel(s, root, "RecordsPageText", "", {0, -600}, {400, 80}, 46);
  screen->pageText->outline = true;
  screen->noticeText =
      widgets::MakeLabel(s, root, "RecordsNoticeText", "", {0, -960}, {1000, 150}, 42, widgets::kAccent);
  screen->noticeText->outline = true;
  auto* backing = screen->noticeText->gameObject()->AddComponent<Image>();
  backing->sprite = "UI/Panel";
  backing->sliced = true;
  screen->noticeText->gameObject()->SetActive(false);

  screen->previousButton = widgets::MakeButton(s, root, "RecordsPreviousButton", "上一页", {-340, -770}, kNavSize,
                                               [screen] { screen->PreviousPage(); }, "", 52);
  widgets::MakeButton(s, root, "RecordsBackButton", "返回", {0, -770}, kNavSize, [screen] { screen->Back(); },
                      "UI/IconBack", 52)
      ->hotkey = Key::Escape;
  screen->nextButton = widgets::MakeButton(s, root, "RecordsNextButton", "下一页", {340, -770}, kNavSize,
                                           [screen] { screen->NextPage(); }, "", 52);
}

}  // namespace fc
