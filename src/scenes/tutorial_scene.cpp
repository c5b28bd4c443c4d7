// The tutorial's layout: a picture of the game behind, the focus ring and the tip panel
// over it, and an invisible full-screen button on top, so a tap anywhere is the next step.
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

  GameObject* focus = widgets::MakePicture(s, root, "Focus", "UI/Focus", {0, 0}, {260, 260});
  GameObject* tipPanel = widgets::MakePanel(s, root, "TipPanel", {0, -400}, {900, 300}, false, "UI/TipPanel");
  Text* tipText = widgets::MakeLabel(s, &tipPanel->transform, "TipText", "", {0, 0}, {820, 240}, 50,
                                     widgets::kDarkInk);
  // Under the panel, so it moves with every tip and never covers the spot the tip speaks of.
  Text* hint = widgets::MakeLabel(s, &tipPanel->transform, "TapHint", "点击屏幕继续", {0, -195}, {700, 70}, 40);
  hint->outline = true;
  hint->gameObject()->AddComponent<PulseHint>();

  GameObject* next = widgets::MakeNode(s, root, "NextTipButton", {0, 0}, {1080, 2160});
  auto* nextButton = next->AddComponent<Button>();
  nextButton->onClick = [tutorial] { tutorial->NextTip(); };
  nextButton->hotkey = Key::Enter;
  next->AddComponent<Anchor>()->stretch = true;  // anywhere on the screen, however tall
  next->GetComponent<Anchor>()->Apply();
  // Quick taps are each a step: only a double tap's second half is dropped.
  nextButton->oneIntentSeconds = 0.12;

  // Above the full-screen press, in the top corner, clear of the tips' spots.
  Button* skip = widgets::MakeButton(s, root, "SkipTutorialButton", "跳过教程", {330, 960}, {360, 150},
                                     [tutorial] { tutorial->SkipTutorial(); }, "", 46);
  widgets::Keep(skip->gameObject(), {1, 1});

  tutorial->Background = background;
  tutorial->Focus = focus;
  tutorial->TipPanel = tipPanel;
  tutorial->TipText = tipText;
  tutorial->TapHint = hint->gameObject();
}

}  // namespace fc
