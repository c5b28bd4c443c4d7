// The game screen "Main": the map in the middle, the stats on top, the bottom row of
// buttons, and the panels the game manager opens. Layout in canvas units (1080 x 2160,
// origin at the centre, y up); one map cell is 128 units.
#include "actors/board_hints.h"
#include "game/tap_feedback.h"
#include "frontend/audio_manager.h"
#include "game/game_manager.h"
#include "mapgen/main_map_manager.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "platform/scene/game_object.h"
#include "platform/scene/motion.h"
#include "platform/scene/scene.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/tilemap/tilemap.h"
#include "scenes/scenes.h"
#include "scenes/widgets.h"
#include "world/my_data.h"
#include "world/wall_tile_map.h"

namespace fc {

using namespace widgets;

namespace {

struct MainUi {
  GameManager* gm = nullptr;
};

// With the board beside: the stats stacked in the column left of it, the face on top.
void StatsBeside(GameObject* bar) {
  Beside(bar, std::nullopt, {480, 470});
  Transform* t = &bar->transform;
  const struct {
    const char* name;
    Vec2 pos;
  } places[] = {{"PlayerImage", {0, 150}},    {"HpIcon", {-180, 10}},     {"HPText", {10, 10}},
                {"FoodIcon", {-180, -80}},    {"FoodText", {20, -80}},    {"ActionIcon", {-180, -170}},
                {"ActionText", {10, -170}}};
  for (const auto& p : places)
    if (Transform* c = t->Find(p.name)) Beside(c->gameObject(), p.pos);
}

// With the board beside: the buttons stacked in the column right of it, 回合结束 lowest, where
// the thumb rests.
void BottomMenuBeside(GameObject* panel) {
  Beside(panel, std::nullopt, {400, 590});
  Transform* t = &panel->transform;
  const struct {
    const char* name;
    Vec2 pos;
  } places[] = {{"MapButton", {0, 210}}, {"MenuButton", {0, 10}}, {"EndTurnButton", {0, -210}}};
  for (const auto& p : places)
    if (Transform* c = t->Find(p.name)) Beside(c->gameObject(), p.pos);
}

GameObject* BuildStats(Scene& s, Transform* canvas, GameManager* gm) {
  // Kept to the top (beside the board, on a landscape screen).
  GameObject* bar = Keep(MakePanel(s, canvas, "StatsPanel", {0, 985}, {1040, 170}, false), {0, 1}, -1);
  Transform* t = &bar->transform;
  GameObject* mood = MakePicture(s, t, "PlayerImage", "Icons/icon-iHappy", {-430, 0}, {136, 136});
  gm->playerImage = mood->GetComponent<Image>();
  MakePicture(s, t, "HpIcon", "UI/IconHeart", {-300, 38}, {56, 56});
  gm->HPText = MakeLabel(s, t, "HPText", "血量：100", {-120, 38}, {300, 64}, 46, kInk, Text::Align::Left);
  MakePicture(s, t, "FoodIcon", "UI/IconFood", {110, 38}, {56, 56});
  gm->foodText = MakeLabel(s, t, "FoodText", "饱食度：100", {300, 38}, {320, 64}, 46, kInk, Text::Align::Left);
  MakePicture(s, t, "ActionIcon", "UI/IconAction", {-300, -38}, {56, 56});
  gm->actionText = MakeLabel(s, t, "ActionText", "行动力：100", {-120, -38}, {300, 64}, 46, kInk, Text::Align::Left);
  StatsBeside(bar);
  return bar;
}

GameObject* BuildBottomMenu(Scene& s, Transform* canvas, GameManager* gm) {
  // The input switch finds this panel by name and toggles every button under it. One row,
  // kept to the bottom clear of the screen's gesture strip (beside the board in landscape).
  GameObject* panel = Keep(MakeNode(s, canvas, "BottomMenuPanel", {0, -930}, {1000, 170}), {0, -1}, 1);
  Transform* t = &panel->transform;
  MakeButton(s, t, "MapButton", "地图", {-360, 0}, {260, 170}, [gm] { gm->OpenMap(); }, "UI/IconMap", 50);
  MakeButton(s, t, "MenuButton", "菜单", {-80, 0}, {260, 170}, [gm] { gm->OpenFloatingMenuPanel(); },
             "UI/IconMenu", 50)
      ->hotkey = Key::Escape;
  MakeButton(s, t, "EndTurnButton", "回合结束", {300, 0}, {400, 170}, [gm] { gm->EndTurnButtonDown(); },
             "UI/IconEndTurn", 56)
      ->hotkey = Key::Space;
  BottomMenuBeside(panel);
  return panel;
}

// The menu's own frame: its title and one button per offer.
void BuildMenuButtons(Scene& s, GameObject* root, GameManager* gm) {
  GameObject* frame = MakePanel(s, &root->transform, "FloatingMenuFrame", {0, 40}, {760, 1300});
  Transform* f = &frame->transform;
  MakeLabel(s, f, "FloatingMenuTitle", "菜单", {0, 560}, {600, 90}, 64, kAccent);
  struct Entry {
    const char* name;
    const char* caption;
    const char* icon;
    void (GameManager::*fn)();
  };
  const Entry entries[] = {
      {"BackToGameButton", "返回游戏", "UI/IconBack", &GameManager::FloatingMenuBackToGame},
      {"SaveGameButton", "保存游戏", "UI/IconSave", &GameManager::FloatingMenuSaveGame},
      {"LoadGameButton", "读取存档", "UI/IconLoad", &GameManager::FloatingMenuLoadGame},
      {"SettingButton", "设置", "UI/IconSettings", &GameManager::FloatingMenuSetting},
      {"ResetTutorialButton", "重置新手教程", "UI/IconTutorial", &GameManager::FloatingMenuResetTutorial},
      {"BackToMainMenuButton", "返回主菜单", "UI/IconHome", &GameManager::FloatingMenuBackToMainMenu},
  };
  float y = 410, besideY = 425;  // beside the board the buttons are taller: a wider step
  for (const Entry& e : entries) {
    auto fn = e.fn;
    Button* b = MakeButton(s, f, e.name, e.caption, {0, y}, {600, 150}, [gm, fn] { (gm->*fn)(); }, e.icon, 50);
    Beside(b->gameObject(), Vec2{0, besideY});
    besideY -= 185;
    if (fn == &GameManager::FloatingMenuBackToGame) b->hotkey = Key::Escape;
    y -= 170;
  }
}

void BuildMenuQuestions(Scene& s, GameObject* root, GameManager* gm) {
  // Sub-panels lie inside the menu; their buttons are enabled after the menu's are disabled.
  // Each over a dim layer of its own, so the menu behind reads as set aside.
  Question back =
      MakeQuestion(s, &root->transform, "BackToMainMenuConfirmPanel", "返回主菜单？", "ConfirmBackButton", "确定",
                   [gm] { gm->FloatingMenuConfirmBackToMainMenu(); }, "CancelBackButton", "取消",
                   [gm] { gm->FloatingMenuCancelBackToMainMenu(); }, "UI/IconHome");
  gm->backToMainMenuText = back.text;
  // Asked only when the load would throw away play that no save holds.
  gm->LoadGameConfirmPanel =
      MakeQuestion(s, &root->transform, "LoadGameConfirmPanel", "未保存的进度将会丢失，读取存档？", "ConfirmLoadButton",
                   "读取", [gm] { gm->FloatingMenuConfirmLoadGame(); }, "CancelLoadButton", "取消",
                   [gm] { gm->FloatingMenuCancelLoadGame(); }, "UI/IconLoad")
          .root;
  gm->BackToMainMenuConfirmPanel = back.root;
}

GameObject* BuildSettingPanel(Scene& s, GameObject* root, GameManager* gm) {
  // The controls show the players as they are: mute and volume last across scene loads.
  AudioManager* audio = AudioManager::Alive();
  AudioSource* music = audio ? audio->musicSource : nullptr;
  AudioSource* sfx = audio ? audio->sfxSource : nullptr;
  GameObject* setting = MakeBackdrop(s, &root->transform, "SettingPanel");
  Transform* st = &MakePanel(s, &setting->transform, "SettingFrame", {0, -70}, {860, 1240})->transform;
  MakeLabel(s, st, "SettingTitle", "设置", {0, 420}, {600, 90}, 64, kAccent);
  MakePicture(s, st, "MusicIcon", "UI/IconMusic", {-330, 250}, {80, 80});
  // Wide enough for the longer line it shows where no music can be heard; its left edge stays.
  Text* musicLabel = MakeLabel(s, st, "MusicLabel", MusicSwitch::kLabel, {-70, 250}, {400, 80}, 50, kInk,
                               Text::Align::Left);
  Toggle* musicToggle = MakeToggle(s, st, "MusicToggle", {300, 250}, {150, 100}, !(music && music->mute()),
                                   [gm](bool) { gm->ToggleMusic(); });
  gm->_musicSlider = MakeSlider(s, st, "MusicSlider", {0, 90}, {660, 70}, music ? music->volume() : 0.6f,
                                 [gm](float) { gm->MusicVolume(); });
  auto* musicSwitch = musicLabel->gameObject()->AddComponent<MusicSwitch>();
  musicSwitch->label = musicLabel;
  musicSwitch->toggle = musicToggle;
  musicSwitch->slider = gm->_musicSlider;
  MakePicture(s, st, "SfxIcon", "UI/IconSfx", {-330, -70}, {80, 80});
  MakeLabel(s, st, "SfxLabel", "音效", {-170, -70}, {200, 80}, 50, kInk, Text::Align::Left);
  MakeToggle(s, st, "SfxToggle", {300, -70}, {150, 100}, !(sfx && sfx->mute()), [gm](bool) { gm->ToggleSFX(); });
  gm->_sfxSlider = MakeSlider(s, st, "SfxSlider", {0, -230}, {660, 70}, sfx ? sfx->volume() : 1.0f,
                               [gm](float) { gm->SFXVolume(); });
  MakeLabel(s, st, "MotionLabel", "减少动画", {-120, -390}, {300, 80}, 50, kInk, Text::Align::Left);
  MakeToggle(s, st, "MotionToggle", {300, -390}, {150, 100}, motion::Chosen(),
             [gm](bool) { gm->ToggleReduceMotion(); });
  MakeButton(s, st, "SettingBackButton", "返回", {0, -560}, {360, 150}, [gm] { gm->SettingBackToFloatingMenu(); },
             "UI/IconBack", 50)
      ->hotkey = Key::Escape;
  return setting;
}

GameObject* BuildFloatingMenu(Scene& s, Transform* canvas, GameManager* gm) {
  GameObject* root = MakeBackdrop(s, canvas, "FloatingMenuPanel");
  BuildMenuButtons(s, root, gm);
  BuildMenuQuestions(s, root, gm);
  gm->SettingPanel = BuildSettingPanel(s, root, gm);
  gm->FloatingMenuPanel = root;
  return root;
}

GameObject* BuildWorldMap(Scene& s, Transform* canvas, GameManager* gm) {
  GameObject* root = MakeBackdrop(s, canvas, "MapPanelRoot");
  // The picture's frame: world map (x, y) is centred at (-390 + 128x, -485 + 128y) in it.
  GameObject* picture = MakeNode(s, &root->transform, "MapPanel", {0, 40}, {960, 1344});
  Beside(picture, Vec2{0, -93});  // the frame centred on a canvas just taller than it
  // Tall and wide enough to hide the whole board behind it, weather row included.
  GameObject* mapFrame = MakePanel(s, &picture->transform, "MapFrame", {-6, 93}, {1000, 1460}, false);
  Beside(mapFrame, Vec2{-6, 93}, {1000, 1500});  // beside the board, the canvas's whole height
  MakePicture(s, &picture->transform, "WorldMapPicture", "UI/WorldMap", {-6, 91}, {896, 1280});
  // The game draws the visited maps and veils the others in here, over the picture and
  // under the marker.
  MakeNode(s, &picture->transform, "MapViewLayer", {0, 0}, {0, 0});
  MakeNode(s, &picture->transform, "MapFogLayer", {0, 0}, {0, 0});
  MakePicture(s, &picture->transform, "NowPos", "UI/NowPos", {-390, -485}, {128, 128});
  Button* close = MakeButton(s, &root->transform, "CloseMapButton", "关闭", {0, -710}, {360, 150},
                             [gm] { gm->CloseMap(); }, "UI/IconBack", 50);
  close->hotkey = Key::Escape;
  Beside(close->gameObject(), Vec2{-714, -645});  // left of the frame under the stats, level with its foot
  gm->MapPanel = root;
  return root;
}

GameObject* BuildNextMap(Scene& s, Transform* canvas, GameManager* gm) {
  GameObject* root = MakeBackdrop(s, canvas, "NextMapPanel");
  GameObject* frame = MakePanel(s, &root->transform, "NextMapFrame", {0, 0}, {900, 560});
  Transform* f = &frame->transform;
  gm->nextMapText = MakeLabel(s, f, "NextMapText", "", {0, 100}, {800, 240}, 46, kInk);
  Button* go = MakeButton(s, f, "NextMapConfirmButton", "前往", {-190, -170}, {320, 150},
                          [gm] { gm->MoveToNextMap(); }, "UI/IconMap", 50);
  go->hotkey = Key::Enter;
  MakeButton(s, f, "NextMapCancelButton", "取消", {190, -170}, {320, 150}, [gm] { gm->NextMapPanelBackToGame(); },
             "UI/IconBack", 50)
      ->hotkey = Key::Escape;
  gm->NextMapPanel = root;
  gm->nextMapConfirmButton = go->gameObject();
  return root;
}

// Copies the run's line to share; its caption says when the clipboard has it.
Text* ShareButton(Scene& s, Transform* parent, const std::string& name, Vec2 pos, GameManager* gm) {
  Button* b = MakeButton(s, parent, name, "分享", pos, {480, 150}, [gm] { gm->ShareRun(); }, "UI/IconShare", 50);
  Transform* caption = b->gameObject()->transform.Find(name + "Text");
  return caption ? caption->gameObject()->GetComponent<Text>() : nullptr;
}

GameObject* BuildEndPanels(Scene& s, Transform* canvas, GameManager* gm) {
  GameObject* win = MakeBackdrop(s, canvas, "WinningPanel");
  GameObject* wf = MakePanel(s, &win->transform, "WinningFrame", {0, 0}, {900, 980});
  MakePicture(s, &wf->transform, "WinningPicture", "Sprites/Exit", {0, 300}, {256, 256});
  MakeLabel(s, &wf->transform, "WinningText", "恭喜你成功逃离！", {0, 95}, {800, 110}, 64, kAccent);
  // Turns, maps and enemies of the game just ended; the game manager fills it in.
  gm->winningSummaryText =
      MakeLabel(s, &wf->transform, "WinningSummaryText", "", {0, -10}, {820, 70}, 44, kInk);
  MakeButton(s, &wf->transform, "WinningBackButton", "返回主菜单", {0, -180}, {480, 150},
             [gm] { gm->WinningPanelBackToMainMenu(); }, "UI/IconHome", 50)
      ->hotkey = Key::Enter;
  gm->winningShareText = ShareButton(s, &win->transform, "WinningShareButton", {0, -360}, gm);
  gm->WinningPanel = win;

  GameObject* over = MakeBackdrop(s, canvas, "GameOverPanel");
  GameObject* of = MakePanel(s, &over->transform, "GameOverFrame", {0, 0}, {900, 1020});
  MakePicture(s, &of->transform, "GameOverPicture", "Icons/icon-iDead", {0, 360}, {200, 200});
  MakeLabel(s, &of->transform, "GameOverText", "你倒下了……", {0, 195}, {800, 110}, 64, kInk);
  gm->gameOverSummaryText =
      MakeLabel(s, &of->transform, "GameOverSummaryText", "", {0, 95}, {820, 70}, 44, kInk);
  MakeButton(s, &over->transform, "GameOverLoadButton", "读取存档", {0, -50}, {480, 150},
             [gm] { gm->GameOverLoadGame(); }, "UI/IconLoad", 50);
  MakeButton(s, &over->transform, "GameOverBackButton", "返回主菜单", {0, -220}, {480, 150},
             [gm] { gm->GameOverBackToMainMenu(); }, "UI/IconHome", 50);
  gm->gameOverShareText = ShareButton(s, &over->transform, "GameOverShareButton", {0, -390}, gm);
  gm->GameOverPanel = over;
  return over;
}

// The map's cells and the weather row above them, as the settings size them.
ScreenLayout::Board MapBoard() {
  const MyData& d = MyData::Instance();
  const float left = -static_cast<float>(d.mainMapCols / 2) - 0.5f;
  const float bottom = static_cast<float>(d.mainMapYOffset - d.mainMapRows / 2) - 0.5f;
  return {left, bottom, left + static_cast<float>(d.mainMapCols), bottom + static_cast<float>(d.mainMapRows + 1)};
}

// A label beside the weather row, at `canvasX` on the reference canvas: on the board beside,
// it stays as far in from the board's left edge and on the row's middle.
void PinToWeatherRow(GameObject* o, float canvasX) {
  constexpr float u = ScreenLayout::kUnitsPerCell;
  const ScreenLayout::Board b = MapBoard();
  Pin(o, {b.left + (canvasX + 448) / u, b.top - 0.5f + (770 - 768) / u});
}

}  // namespace

void BuildMainScene(Scene& s) {
  // The board fills the height of a landscape window; told first, so every widget lays out by it.
  MakeBoardFrame(s, MapBoard());
  // Behind everything: the ground around the map, as far as the screen goes.
  MakeGround(s, "Backdrop", "UI/GameBackground");

  GameObject* gmObj = s.CreateGameObject("GameManager");
  GameManager* gm = gmObj->AddComponent<GameManager>();

  GameObject* canvas = MakeCanvas(s, "Canvas");
  Transform* c = &canvas->transform;
  BuildStats(s, c, gm);
  // Where in the world this map lies, small, beside the weather row; under every panel.
  GameObject* worldIcon = MakePicture(s, c, "WorldCellIcon", "UI/IconMap", {-420, 770}, {72, 72});
  Text* worldCell = MakeLabel(s, c, "WorldCellText", "", {-270, 770}, {220, 72}, 44, kInk, Text::Align::Left);
  PinToWeatherRow(worldIcon, -420);
  PinToWeatherRow(worldCell->gameObject(), -270);
  GameObject* bottom = BuildBottomMenu(s, c, gm);
  gm->BottomMenuPanel = bottom;
  // Over the player while enemies can strike it next turn; under every panel.
  Text* badge = MakeLabel(s, c, "DangerBadge", "", {0, 0}, {260, 72}, 44, {1.0f, 0.86f, 0.80f, 1});
  badge->outline = true;
  auto* badgeBacking = badge->gameObject()->AddComponent<Image>();
  badgeBacking->sprite = "UI/Panel";
  badgeBacking->sliced = true;
  badgeBacking->color = {0.78f, 0.20f, 0.16f, 0.92f};
  badge->gameObject()->SetActive(false);
  BuildWorldMap(s, c, gm);
  BuildNextMap(s, c, gm);
  BuildFloatingMenu(s, c, gm);
  BuildEndPanels(s, c, gm);
  gm->EndTurnQuestionPanel =
      MakeQuestion(s, c, "EndTurnQuestionPanel", "本回合结束可能会死亡，确定结束回合？", "EndTurnYesButton", "是",
                   [gm] { gm->EndTurnQuestionYes(); }, "EndTurnNoButton", "否", [gm] { gm->EndTurnQuestionNo(); },
                   "UI/IconEndTurn")
          .root;
  Text* tip = MakeLabel(s, c, "TipText", "", {0, 0}, {900, 130}, 60, kAccent);
  tip->outline = true;
  // On a backing of its own, so it reads over buildings and buttons alike; it fades with the text.
  auto* backing = tip->gameObject()->AddComponent<Image>();
  backing->sprite = "UI/Panel";
  backing->sliced = true;
  gm->tipText = tip->gameObject();
  gm->tipText->SetActive(false);

  CreateWallTileMap(s);

  s.CreateGameObject("TapFeedback")->AddComponent<TapFeedback>();
  auto* hints = s.CreateGameObject("BoardHints")->AddComponent<BoardHints>();
  hints->worldCellText = worldCell;
  hints->dangerBadge = badge;

  // Last: the builder makes the map (and "Player") at once, before the game manager's Start.
  s.CreateGameObject("MainMapManager")->AddComponent<MainMapManager>();
}

}  // namespace fc
