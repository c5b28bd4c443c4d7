// The main menu's layout: background, title, five buttons and the two questions, on the
// 1080 x 2160 portrait canvas (origin at the centre, y up).
#include "frontend/main_menu_manager.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "scenes/scenes.h"
#include "scenes/widgets.h"

namespace fc {

namespace {

constexpr Vec2 kMenuButtonSize{760, 170};
constexpr Vec2 kHalfButtonSize{370, 170};
constexpr int kHalfFont = 50;
constexpr Vec2 kAnswerButtonSize{340, 150};
constexpr Vec2 kQuestionSize{920, 640};
// Over the menu's buttons, which a question stands in for; the title stays in view.
constexpr Vec2 kQuestionPos{0, -390};
constexpr int kMenuFont = 64;
constexpr Color kQuestionFace{0.133f, 0.098f, 0.184f, 1};
constexpr int kAnswerFont = 60;

// A question over a dim backdrop. The backdrop is the panel that is shown and hidden; it
// swallows presses so nothing behind the question reacts.
GameObject* MakeQuestion(Scene& s, Transform* canvas, const std::string& name, const std::string& question,
                         const std::string& confirmName, const std::string& confirmCaption,
                         std::function<void()> onConfirm, const std::string& cancelName,
                         const std::string& cancelCaption, std::function<void()> onCancel) {
  GameObject* panel = widgets::MakeBackdrop(s, canvas, name);
  // The frame's face is see-through; an opaque fill of its colour behind it keeps the menu
  // under the question from showing through the text.
  GameObject* fill = widgets::MakeNode(s, &panel->transform, name + "Fill", kQuestionPos, kQuestionSize - Vec2{24, 24});
  fill->AddComponent<Image>()->color = kQuestionFace;
  GameObject* frame = widgets::MakePanel(s, &panel->transform, name + "Frame", kQuestionPos, kQuestionSize);
  Text* label = widgets::MakeLabel(s, &frame->transform, name + "Text", question, {0, 110}, {800, 260}, 58);
  label->bold = true;
  widgets::MakeButton(s, &frame->transform, confirmName, confirmCaption, {-200, -170}, kAnswerButtonSize,
                      std::move(onConfirm), "", kAnswerFont)
      ->hotkey = Key::Enter;
  widgets::MakeButton(s, &frame->transform, cancelName, cancelCaption, {200, -170}, kAnswerButtonSize,
                      std::move(onCancel), "", kAnswerFont)
      ->hotkey = Key::Escape;
  return panel;
}

}  // namespace

void BuildMainMenuScene(Scene& s) {
  GameObject* managerObject = s.CreateGameObject("MainMenuManager");
  auto* menu = managerObject->AddComponent<MainMenuManager>();

  GameObject* canvas = widgets::MakeCanvas(s, "Canvas");
  Transform* root = &canvas->transform;
  widgets::MakeTitleArt(s, root);
  Text* subtitle = widgets::MakeLabel(s, root, "TitleSubtext", "Far Corner", {0, 105}, {1000, 80}, 56);
  subtitle->outline = true;

  widgets::MakeButton(s, root, "NewGameButton", "新游戏", {0, -150}, kMenuButtonSize, [menu] { menu->NewGame(); },
                      "UI/IconMap", kMenuFont);
  // The day's world and the record of runs share a row: both begin from what a run is.
  widgets::MakeButton(s, root, "DailyWorldButton", "今日世界", {-195, -345}, kHalfButtonSize,
                      [menu] { menu->DailyWorld(); }, "UI/IconDaily", kHalfFont);
  widgets::MakeButton(s, root, "RecordsButton", "记录", {195, -345}, kHalfButtonSize,
                      [menu] { menu->OpenRecords(); }, "UI/IconRecords", kHalfFont);
  Button* continueButton = widgets::MakeButton(s, root, "ContinueGameButton", "继续游戏", {0, -540},
                                               kMenuButtonSize, [menu] { menu->ContinueGame(); }, "UI/IconLoad",
                                               kMenuFont);
  Button* exitButton = widgets::MakeButton(s, root, "ExitGameButton", "退出游戏", {0, -735}, kMenuButtonSize,
                                           [menu] { menu->ExitGame(); }, "UI/IconBack", kMenuFont);

  // What the player should know before choosing (a damaged save, one that cannot be read, a
  // page that cannot keep the game), on a backing of its own so it reads over the menu's art;
  // hidden while it has nothing to say.
  Text* notice = widgets::MakeLabel(s, root, "MenuNoticeText", "", {0, -935}, {1000, 170}, 42, widgets::kAccent);
  notice->outline = true;
  auto* noticeBacking = notice->gameObject()->AddComponent<Image>();
  noticeBacking->sprite = "UI/Panel";
  noticeBacking->sliced = true;
  notice->gameObject()->SetActive(false);

  GameObject* tutorialPanel = MakeQuestion(
      s, root, "TutorialConfirmPanel", "是否进行新手教程？", "TutorialConfirmButton", "是",
      [menu] { menu->TutorialConfirm(); }, "TutorialCancelButton", "否", [menu] { menu->TutorialCancel(); });
  GameObject* newGamePanel = MakeQuestion(
      s, root, "NewGameConfirmPanel", "开始新游戏将覆盖现有存档，是否继续？", "NewGameConfirmButton", "确定",
      [menu] { menu->NewGameConfirm(); }, "NewGameCancelButton", "取消", [menu] { menu->NewGameCancel(); });

  menu->ContinueGameButton = continueButton;
  menu->TutorialConfirmPanel = tutorialPanel;
  menu->NewGameConfirmPanel = newGamePanel;
  menu->MyCanvas = canvas;
  menu->ExitGameButton = exitButton->gameObject();
  menu->MenuNoticeText = notice;
  if (Transform* caption = continueButton->gameObject()->transform.Find("ContinueGameButtonText"))
    menu->ContinueGameText = caption->gameObject()->GetComponent<Text>();
}

}  // namespace fc
