// The record of runs: the menu's art behind, a page of runs, paging and the way back, on
// the 1080 x 2160 portrait canvas (origin at the centre, y up). A wide window keeps the
// canvas's height, so its layout sets the same page in two columns of larger rows.
#include "frontend/records_screen.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "scenes/scenes.h"
#include "scenes/widgets.h"

namespace fc {

namespace {

constexpr Color kRowFace{0.133f, 0.098f, 0.184f, 1};

// Where one layout puts things, in canvas units.
struct Shape {
  std::string prefix;  // of every object name: the tall layout has none
  Vec2 rowSize;
  Vec2 rowAt[RecordsScreen::kRowsPerPage];
  float textWidth, titleFont, lineFont, lineStep;
  Vec2 watchSize;
  Vec2 navSize;
  Vec2 previousAt, backAt, nextAt, pageAt;
  Vec2 titleAt, noticeAt, noticeSize, emptySize;
  int navFont;
};

const Shape kTall{
    "", {960, 250}, {{0, 640}, {0, 375}, {0, 110}, {0, -155}, {0, -420}}, 640, 46, 40, 68,
    {240, 150}, {300, 160}, {-340, -770}, {0, -770}, {340, -770}, {0, -600},
    {0, 900}, {0, -960}, {1000, 150}, {1000, 160}, 52};
// Rows of the left column, then the right one, the paging under the right column; it spans
// 3080 units, inside RecordsScreen::kWideCanvas.
const Shape kWide{
    "Wide", {1500, 400}, {{-790, 560}, {-790, 110}, {-790, -340}, {790, 560}, {790, 110}}, 1000, 72, 62, 108,
    {380, 260}, {420, 260}, {330, -790}, {790, -790}, {1250, -790}, {790, -470},
    {0, 900}, {-790, -790}, {1500, 260}, {1500, 160}, 76};

RecordsScreen::Layout BuildLayout(Scene& s, Transform* canvas, RecordsScreen* screen, const Shape& k) {
  RecordsScreen::Layout l;
  l.root = widgets::MakeNode(s, canvas, k.prefix + "RecordsPage", {0, 0}, {0, 0});
  Transform* root = &l.root->transform;
  widgets::MakePicture(s, root, k.prefix + "RecordsIcon", "UI/IconRecords", k.titleAt + Vec2{-230, 0}, {120, 120});
  Text* title =
      widgets::MakeLabel(s, root, k.prefix + "RecordsTitle", "记录", k.titleAt + Vec2{40, 0}, {400, 150}, 110, widgets::kAccent);
  title->bold = true;
  title->outline = true;

  const float textX = -k.rowSize.x / 2 + 40 + k.textWidth / 2;
  for (int i = 0; i < RecordsScreen::kRowsPerPage; ++i) {
    const std::string name = k.prefix + "RecordRow" + std::to_string(i);
    // An opaque face under the frame keeps the art behind from crossing the text.
    GameObject* row = widgets::MakeNode(s, root, name, k.rowAt[i], k.rowSize);
    widgets::MakeNode(s, &row->transform, name + "Fill", {0, 0}, k.rowSize - Vec2{24, 24})
        ->AddComponent<Image>()
        ->color = kRowFace;
    GameObject* frame = widgets::MakePanel(s, &row->transform, name + "Frame", {0, 0}, k.rowSize, false);
    Transform* f = &frame->transform;
    RecordsScreen::Row r;
    r.root = row;
    const Vec2 line{k.textWidth, k.lineStep};
    r.title = widgets::MakeLabel(s, f, name + "Title", "", {textX, k.lineStep}, line, static_cast<int>(k.titleFont),
                                 widgets::kAccent, Text::Align::Left);
    r.title->bold = true;
    r.world = widgets::MakeLabel(s, f, name + "World", "", {textX, 0}, line, static_cast<int>(k.lineFont),
                                 widgets::kInk, Text::Align::Left);
    r.summary = widgets::MakeLabel(s, f, name + "Summary", "", {textX, -k.lineStep}, line,
                                   static_cast<int>(k.lineFont), widgets::kInk, Text::Align::Left);
    r.watch = widgets::MakeButton(s, f, name + "Watch", "观看", {k.rowSize.x / 2 - 40 - k.watchSize.x / 2, 0},
                                  k.watchSize, [screen, i] { screen->Watch(i); }, "", k.navFont);
    l.rows.push_back(r);
  }

  l.emptyText = widgets::MakeLabel(s, root, k.prefix + "RecordsEmptyText", "还没有走完的一局", {0, 300}, k.emptySize,
                                   static_cast<int>(k.lineFont) + 12);
  l.emptyText->outline = true;
  l.pageText = widgets::MakeLabel(s, root, k.prefix + "RecordsPageText", "", k.pageAt, {400, 100},
                                  static_cast<int>(k.lineFont) + 6);
  l.pageText->outline = true;
  l.noticeText = widgets::MakeLabel(s, root, k.prefix + "RecordsNoticeText", "", k.noticeAt, k.noticeSize,
                                    static_cast<int>(k.lineFont), widgets::kAccent);
  l.noticeText->outline = true;
  auto* backing = l.noticeText->gameObject()->AddComponent<Image>();
  backing->sprite = "UI/Panel";
  backing->sliced = true;
  l.noticeText->gameObject()->SetActive(false);

  l.previousButton = widgets::MakeButton(s, root, k.prefix + "RecordsPreviousButton", "上一页", k.previousAt, k.navSize,
                                         [screen] { screen->PreviousPage(); }, "", k.navFont);
  widgets::MakeButton(s, root, k.prefix + "RecordsBackButton", "返回", k.backAt, k.navSize, [screen] { screen->Back(); },
                      "UI/IconBack", k.navFont)
      ->hotkey = Key::Escape;
  l.nextButton = widgets::MakeButton(s, root, k.prefix + "RecordsNextButton", "下一页", k.nextAt, k.navSize,
                                     [screen] { screen->NextPage(); }, "", k.navFont);
  return l;
}

}  // namespace

void BuildRecordsScene(Scene& s) {
  GameObject* managerObject = s.CreateGameObject("RecordsScreen");
  auto* screen = managerObject->AddComponent<RecordsScreen>();
  widgets::MakeGround(s, "RecordsBackground", "UI/MenuBackground");
  GameObject* canvas = widgets::MakeCanvas(s, "Canvas");
  screen->tall = BuildLayout(s, &canvas->transform, screen, kTall);
  screen->wide = BuildLayout(s, &canvas->transform, screen, kWide);
  screen->wide.root->SetActive(false);
}

}  // namespace fc
