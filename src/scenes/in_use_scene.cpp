// The screen of a second copy of the game on a data folder that another copy holds: the
// menu's art, one line saying so and the only way on, quitting. Nothing here reads or writes
// the folder.
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "scenes/scenes.h"
#include "scenes/widgets.h"

namespace fc {

void BuildInUseScene(Scene& s) {
  GameObject* canvas = widgets::MakeCanvas(s, "Canvas");
  Transform* root = &canvas->transform;
  widgets::MakeTitleArt(s, root);

  GameObject* frame = widgets::MakePanel(s, root, "InUsePanel", {0, -300}, {920, 560});
  Text* line = widgets::MakeLabel(s, &frame->transform, "InUseText", "游戏已在另一个窗口中运行", {0, 100}, {800, 220}, 58);
  line->bold = true;
  widgets::MakeButton(s, &frame->transform, "InUseQuitButton", "退出游戏", {0, -150}, {600, 170},
                      [] { Engine::Current().Quit(); }, "UI/IconBack", 64)
      ->hotkey = Key::Escape;
}

}  // namespace fc
