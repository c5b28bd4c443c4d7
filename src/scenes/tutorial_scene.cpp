// The tutorial's layout: a picture of the game behind, an invisible full-screen button over it,
// so a tap anywhere is the next step, and the focus ring and the tip panel on top; only the
// panel's skip button takes taps of its own.
#include "frontend/tutorial_manage.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "scenes/scenes.h"
#include "scenes/widgets.h"

namespace fc {

void BuildTutorialScene(Scene& s) {
  GameObject* managerObject = s.CreateGameObject("TutorialManage");
  auto* tutorial = managerObject->AddComponent<TutorialManage>();
  tutorial->bg1 = "UI/TutorialBg1";
  tutorial->bg2 = "UI/TutorialBg2";

  // The game's ground around the pictures, on screens taller or wider than they are.
  widgets::MakeGround(s, "Ground", "UI/GameBackground");
  GameObject* canvas = widgets::MakeCanvas(s, "Canvas");
  Transform* root = &canvas->transform;
  GameObject* background = widgets::MakePicture(s, root, "Background", tutorial->bg1, {0, 0}, {1080, 2160});
  // The pictures are dimmed a little so the ring and the text stand out.
  widgets::MakeBackdrop(s, root, "Shade")->GetComponent<Image>()->color = Color{0, 0, 0, 0.25f};

  // The tap-anywhere press lies under everything that takes taps of its own (the skip).
  GameObject* next = widgets::MakeNode(s, root, "NextTipButton", {0, 0}, {1080, 2160});
  auto* nextButton = next->AddComponent<Button>();
  nextButton->onClick = [tutorial] { tutorial->NextTip(); };
  nextButton->hotkey = Key::Enter;
  next->AddComponent<Anchor>()->stretch = true;  // anywhere on the screen, however tall
  next->GetComponent<Anchor>()->Apply();
  // Quick taps are each a step: only a double tap's second half is dropped.
  nextButton->oneIntentSeconds = 0.12;

  GameObject* focus = widgets::MakePicture(s, root, "Focus", "UI/Focus", {0, 0}, {260, 260});
  // The text above, the hint to tap and the way out below it: all inside the panel, so they move
  // with every tip and never cover the spot the tip speaks of.
  GameObject* tipPanel = widgets::MakePanel(s, root, "TipPanel", {0, -400}, {900, 420}, false, "UI/TipPanel");
  Text* tipText = widgets::MakeLabel(s, &tipPanel->transform, "TipText", "", {0, 60}, {820, 230}, 50,
                                     widgets::kDarkInk);
  Text* hint = widgets::MakeLabel(s, &tipPanel->transform, "TapHint", "点击屏幕继续", {-190, -120}, {440, 70}, 40,
                                  widgets::kDarkInk);
  hint->gameObject()->AddComponent<PulseHint>();
  widgets::MakeButton(s, &tipPanel->transform, "SkipTutorialButton", "跳过教程", {240, -120}, {320, 150},
                      [tutorial] { tutorial->SkipTutorial(); }, "", 44);

  tutorial->Background = background;
  tutorial->Focus = focus;
  tutorial->TipPanel = tipPanel;
  tutorial->TipText = tipText;
  tutorial->TapHint = hint->gameObject();
}

}  // namespace fc
