// The game screen's panels and menus, driven through the widgets as a player would.
#include <gtest/gtest.h>

#include "frontend/audio_manager.h"
#include "game/game_manager.h"
#include "platform/audio/audio.h"
#include "platform/backend/backend.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"
#include "support/game_harness.h"
#include "world/main_map_data.h"
#include "world/my_util.h"
#include "world/save_data.h"

namespace fc {
namespace {

using test::GameHarness;

// Drives the game screen by clicking its widgets by name, then checks panels, tips, focus and
// stored state. The tests share one pattern: the fixture loads "Main" and waits until it is idle,
// a test clicks or queues input, steps frames where the effect takes time, and reads the result
// from the game manager. GoogleTest builds a new fixture for each test, so each has its own
// harness. Some checks read state outside the fixture instead: the static input flag, the player
// prefs, the save data and the audio players.
class Panels : public ::testing::Test {
 protected:
  void SetUp() override {
    h.Load("Main");
    ASSERT_TRUE(h.WaitIdle(10));
  }
  // A name that finds no object counts as not interactable. An object that is found must carry a
  // Button, because the component is used without a null check.
  bool Interactable(const std::string& name) {
    GameObject* o = h.Find(name);
    return o && o->GetComponent<Button>()->interactable;
  }
  // Asks for activeInHierarchy, so a panel that is on itself but sits under a hidden parent counts
  // as hidden, as does a null panel.
  bool Shown(GameObject* panel) { return panel && panel->activeInHierarchy(); }
  Text* Tip() { return h.gm()->tipText->GetComponent<Text>(); }
  GameHarness h{3};
};

// Three things must change together, both on opening and on closing: the game's stop flag, the
// input flag and the buttons lying under the menu.
TEST_F(Panels, FloatingMenuHaltsPlayAndGivesItBack) {
  ASSERT_TRUE(h.Click("MenuButton"));
  EXPECT_TRUE(Shown(h.gm()->FloatingMenuPanel));
  EXPECT_TRUE(h.gm()->GameStop());
  EXPECT_FALSE(GameManager::inputValidity);
  for (const char* b : {"EndTurnButton", "MapButton", "MenuButton"}) EXPECT_FALSE(Interactable(b)) << b;
  ASSERT_TRUE(h.Click("BackToGameButton"));
  EXPECT_FALSE(Shown(h.gm()->FloatingMenuPanel));
  EXPECT_FALSE(h.gm()->GameStop());
  EXPECT_TRUE(GameManager::inputValidity);
  for (const char* b : {"EndTurnButton", "MapButton", "MenuButton"}) EXPECT_TRUE(Interactable(b)) << b;
}

TEST_F(Panels, SubPanelsEnableOnlyTheirOwnButtons) {
  struct Case {
    const char* open;
    const char* own;
    const char* close;
    // A pointer to member, so each row names its panel and the loop reads it from the current game
    // manager with ->*.
    GameObject* GameManager::*panel;
  };
  // In the settings row the panel's own button is also the one that closes it, while the confirm
  // panel closes by its cancel button.
  const Case cases[] = {
      {"BackToMainMenuButton", "ConfirmBackButton", "CancelBackButton", &GameManager::BackToMainMenuConfirmPanel},
      {"SettingButton", "SettingBackButton", "SettingBackButton", &GameManager::SettingPanel},
  };
  ASSERT_TRUE(h.Click("MenuButton"));
  // The menu is opened once for both rows, so each row has to end back in a working menu or the
  // next row's opening click fails.
  for (const Case& c : cases) {
    ASSERT_TRUE(h.Click(c.open)) << c.open;
    EXPECT_TRUE(Shown(h.gm()->*c.panel));
    EXPECT_FALSE(Interactable("SaveGameButton"));
    EXPECT_FALSE(Interactable(c.open));
    EXPECT_TRUE(Interactable(c.own));
    ASSERT_TRUE(h.Click(c.close));
    EXPECT_FALSE(Shown(h.gm()->*c.panel));
    EXPECT_TRUE(Interactable("SaveGameButton")) << "the menu is usable again";
    EXPECT_TRUE(Shown(h.gm()->FloatingMenuPanel));
    EXPECT_FALSE(GameManager::inputValidity) << "and the game still waits";
  }
}

TEST_F(Panels, LeavingAfterConfirmationLoadsTheMainMenu) {
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("BackToMainMenuButton"));
  ASSERT_TRUE(h.Click("ConfirmBackButton"));
  h.Step();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
}

TEST_F(Panels, LoadWithoutASaveOnlySaysSo) {
  // The whole test depends on there being no save: with one present, the load button would have
  // something to load.
  ASSERT_FALSE(MyUtil::hasSaveFile());
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("LoadGameButton"));
  EXPECT_EQ(Tip()->text, "没有存档");
  EXPECT_TRUE(Shown(h.gm()->FloatingMenuPanel));
  EXPECT_FALSE(GameManager::inputValidity);
  // Gives a scene change a frame to happen, so that still being in "Main" means no load was
  // started.
  h.Step();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");
}

TEST_F(Panels, SaveThenLoadRestartsTheSceneWithTheTip) {
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("SaveGameButton"));
  EXPECT_TRUE(MyUtil::hasSaveFile());
  EXPECT_EQ(Tip()->text, "保存成功");
  EXPECT_FALSE(Shown(h.gm()->FloatingMenuPanel));
  EXPECT_TRUE(GameManager::inputValidity);
  // Ending a turn takes food from 100 to 95, which makes the saved value different from the
  // current one. Without it, the check for 100 after the load would prove nothing.
  ASSERT_TRUE(h.Click("EndTurnButton"));
  ASSERT_TRUE(h.WaitIdle());
  ASSERT_EQ(h.gm()->Food(), 95);
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("LoadGameButton"));
  ASSERT_TRUE(h.Click("ConfirmLoadButton")) << "a turn since the save: the load asks first";
  h.Step(2);
  EXPECT_EQ(h.gm()->Food(), 100) << "the saved stats are back";
  EXPECT_EQ(Tip()->text, "读取成功");
  EXPECT_FALSE(GameManager::isLoadGame);
}

TEST_F(Panels, ResettingTheTutorialDeletesTheKeyAndSaysSoEvenWhenAbsent) {
  PlayerPrefs::SetString("isCompleteTutorial", "skipTutorial");
  ASSERT_TRUE(h.Click("MenuButton"));
  // The first pass deletes the key set above; the second finds none and must still succeed with
  // the menu left open.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(h.Click("ResetTutorialButton"));
    EXPECT_FALSE(PlayerPrefs::HasKey("isCompleteTutorial"));
    EXPECT_EQ(Tip()->text, "重置新手教程成功");
    EXPECT_TRUE(Shown(h.gm()->FloatingMenuPanel));
  }
}

TEST_F(Panels, WorldMapMarkerStandsOnTheCurrentMap) {
  struct Case {
    int x, y;
    Vec3 marker;
  };
  // The marker moves 128 units per map on both axes, starting from (-390, -485). For map (3, 4)
  // that gives x = -390 + 3 * 128 = -6 and y = -485 + 4 * 128 = 27.
  for (const Case& c : {Case{0, 0, {-390, -485, 0}}, Case{6, 9, {378, 667, 0}}, Case{3, 4, {-6, 27, 0}}}) {
    // The position is changed while the map is closed, so opening it has to place the marker
    // afresh each time.
    SaveData::Instance().nowPositionInMapIntX = c.x;
    SaveData::Instance().nowPositionInMapIntY = c.y;
    ASSERT_TRUE(h.Click("MapButton"));
    EXPECT_TRUE(Shown(h.gm()->MapPanel));
    EXPECT_FALSE(GameManager::inputValidity);
    GameObject* marker = h.Find("NowPos");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->transform.localPosition, c.marker) << c.x << "," << c.y;
    ASSERT_TRUE(h.Click("CloseMapButton"));
    EXPECT_FALSE(Shown(h.gm()->MapPanel));
    EXPECT_TRUE(GameManager::inputValidity);
  }
}

// Opening the tip already runs step 1, so after h.Step(n) the tip has made n + 1 steps. Each step
// raises it by 1, hence y = 100 after 1 + 85 + 1 + 13 steps, and the frame after that hides it.
TEST_F(Panels, TipRisesFadesAndHidesByFrames) {
  h.gm()->OpenTipText("保存成功");
  GameObject* tip = h.gm()->tipText;
  EXPECT_TRUE(tip->activeSelf());
  EXPECT_EQ(tip->transform.localPosition.y, 1) << "the first step runs at once";
  h.Step(85);  // steps 2..86
  EXPECT_GT(Tip()->color.a, 0);
  // The fade speeds up: the first step takes only 0.005 off the alpha, and 87 steps at that rate
  // would remove just 0.435.
  h.Step(1);  // step 87
  EXPECT_LE(Tip()->color.a, 0);
  h.Step(13);  // steps 88..100
  EXPECT_TRUE(tip->activeSelf());
  EXPECT_EQ(tip->transform.localPosition.y, 100);
  h.Step(1);  // the 101st frame
  EXPECT_FALSE(tip->activeSelf());
}

TEST_F(Panels, ANewTipReplacesOneStillFading) {
  h.gm()->OpenTipText("保存成功");
  h.Step(50);
  h.gm()->OpenTipText("没有存档");
  EXPECT_FLOAT_EQ(Tip()->color.a, 1 - 0.5f / 100) << "its first step ran at once";
  // The first tip had made 51 steps, so its end would fall 50 frames from here; 60 frames go past
  // it. A height of 61 is the second tip's first step plus these 60, so nothing else was moving
  // the text.
  h.Step(60);
  EXPECT_TRUE(h.gm()->tipText->activeSelf()) << "the first fade's end must not hide the second tip";
  EXPECT_EQ(h.gm()->tipText->transform.localPosition.y, 61);
}


// Mute and volume belong to the audio players, which outlive the scene: after a reload the
// settings show them as they are, and a switch still means what it shows.
TEST_F(Panels, AudioControlsShowThePlayersAfterAReload) {
  AudioManager* audio = AudioManager::Alive();
  ASSERT_TRUE(audio && audio->musicSource && audio->sfxSource);
  ASSERT_TRUE(h.Click("MenuButton"));
  // The load further down needs a save file. Saving also closes the menu, which is why it is
  // opened again next.
  ASSERT_TRUE(h.Click("SaveGameButton"));
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("SettingButton"));
  // One control is changed in each row and its neighbour left alone, so the checks after the
  // reload would also notice the two rows being mixed up.
  h.Find("MusicToggle")->GetComponent<Toggle>()->Click();
  h.Find("SfxSlider")->GetComponent<Slider>()->SetValue(0.25f);
  ASSERT_TRUE(audio->musicSource->mute());
  ASSERT_TRUE(h.Click("SettingBackButton"));
  // No turn has been played since the save, so the load goes ahead without the confirm button.
  ASSERT_TRUE(h.Click("LoadGameButton"));
  h.Step(2);
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("SettingButton"));
  // The widgets are looked up again because the reload replaced the scene they belong to; the
  // audio manager pointer is kept, as the players live on.
  auto* music = h.Find("MusicToggle")->GetComponent<Toggle>();
  auto* sfx = h.Find("SfxToggle")->GetComponent<Toggle>();
  EXPECT_FALSE(music->isOn()) << "music is still muted";
  EXPECT_TRUE(sfx->isOn());
  EXPECT_FLOAT_EQ(h.Find("SfxSlider")->GetComponent<Slider>()->value(), 0.25f);
  EXPECT_FLOAT_EQ(h.Find("MusicSlider")->GetComponent<Slider>()->value(), audio->musicSource->volume());
  music->Click();
  EXPECT_TRUE(music->isOn());
  EXPECT_FALSE(audio->musicSource->mute()) << "switched on means playing";
  sfx->Click();
  EXPECT_TRUE(audio->sfxSource->mute());
  EXPECT_FALSE(sfx->isOn());
}


// Where the device knows no music can be heard (a browser that decodes none of its files, an
// output that never starts), the music row says so and its controls take no tap; once it can
// be heard again, the row is the plain switch again.
TEST_F(Panels, TheMusicRowSaysWhenNoMusicCanBeHeard) {
  // Casting to a reference throws std::bad_cast if the harness runs on another audio device, so
  // the test can't go on without the playable switch it needs.
  auto& device = dynamic_cast<RecorderAudioDevice&>(h.engine().backend().Audio());
  AudioSource* music = AudioManager::Alive()->musicSource;
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("SettingButton"));
  h.Step(2);
  auto* label = h.Find("MusicLabel")->GetComponent<Text>();
  auto* toggle = h.Find("MusicToggle")->GetComponent<Toggle>();
  auto* slider = h.Find("MusicSlider")->GetComponent<Slider>();
  EXPECT_EQ(label->text, "音乐");

  // Only the device's flag changes and frames pass, so the row has to pick up the change by
  // itself, with no click or reopening of the panel.
  device.musicPlayable = false;
  h.Step(2);
  EXPECT_EQ(label->text, "音乐不可用");
  EXPECT_FALSE(toggle->interactable);
  EXPECT_FALSE(slider->interactable);
  // Sent as a tap instead of calling Click() on the toggle, since the point is whether a disabled
  // control receives input.
  h.TapWidget("MusicToggle");
  h.Step(2);
  EXPECT_FALSE(music->mute()) << "a greyed switch took the tap";
  EXPECT_TRUE(toggle->isOn());

  device.musicPlayable = true;
  h.Step(2);
  EXPECT_EQ(label->text, "音乐");
  EXPECT_TRUE(slider->interactable);
  h.TapWidget("MusicToggle");
  h.Step(2);
  EXPECT_TRUE(music->mute()) << "the switch works again once music can be heard";
}

TEST_F(Panels, WorldMapVeilsTheMapsNotVisited) {
  // A record for map (4, 7) in the save data is what makes that map count as visited; it has to be
  // there before the map opens.
  auto seen = std::make_shared<MainMapData>();
  seen->xInMap = 4;
  seen->yInMap = 7;
  SaveData::Instance().UpdataMainMapData(seen);
  ASSERT_TRUE(h.Click("MapButton"));
  // Looks the veil up by its generated name on every call. A map with no veil object gives false,
  // the same as one whose veil is hidden.
  auto veiled = [&](int x, int y) {
    Transform* fog =
        h.gm()->MapPanel->transform.Find("MapPanel")->Find("MapFogLayer")->Find(GameManager::MapFogName(x, y));
    return fog && fog->gameObject()->activeInHierarchy();
  };
  EXPECT_FALSE(veiled(0, 0)) << "the start";
  EXPECT_FALSE(veiled(4, 7));
  EXPECT_TRUE(veiled(1, 0));
  EXPECT_TRUE(veiled(6, 9));
  EXPECT_FALSE(veiled(7, 0)) << "off the world";
  ASSERT_TRUE(h.Click("CloseMapButton"));
  h.Step();
  EXPECT_FALSE(veiled(1, 0)) << "the veils go with the map";
}


// The keyboard of a desktop player: Esc opens the menu or backs out of the top panel, Enter
// answers "confirm" or presses the focused button, Space ends the turn, arrows move the focus.
TEST_F(Panels, KeysDriveThePanelsAsTouchWould) {
  // Queues one key and runs one frame, so each key is handled before the next one arrives.
  auto key = [&](Key k) {
    h.engine().input.QueueKey(k);
    h.Step();
  };
  // Gives an empty string when the focused id resolves to no object, which is how the test sees
  // that nothing has the focus.
  auto focused = [&] {
    GameObject* o = h.engine().Resolve(h.engine().input.focusedWidgetId);
    return o ? o->name : std::string();
  };
  key(Key::Escape);
  EXPECT_TRUE(Shown(h.gm()->FloatingMenuPanel));
  EXPECT_FALSE(GameManager::inputValidity);
  key(Key::Space);
  EXPECT_EQ(h.gm()->Food(), 100) << "no turn ends under the menu";
  key(Key::Down);
  EXPECT_EQ(focused(), "BackToGameButton") << "the first arrow takes the top button";
  key(Key::Down);
  key(Key::Down);
  key(Key::Down);
  EXPECT_EQ(focused(), "SettingButton");
  // Up and then Down returns to the same button, so the Enter that follows must open the settings.
  key(Key::Up);
  key(Key::Down);
  key(Key::Enter);
  EXPECT_TRUE(Shown(h.gm()->SettingPanel));
  EXPECT_EQ(focused(), "") << "the focus stays with the layer it was on";
  key(Key::Escape);
  EXPECT_FALSE(Shown(h.gm()->SettingPanel));
  EXPECT_TRUE(Shown(h.gm()->FloatingMenuPanel));
  key(Key::Escape);
  EXPECT_FALSE(Shown(h.gm()->FloatingMenuPanel));
  EXPECT_TRUE(GameManager::inputValidity);
  key(Key::Space);
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.gm()->Food(), 95) << "Space ends the turn";

  key(Key::Escape);
  h.gm()->FloatingMenuBackToMainMenu();
  key(Key::Escape);
  EXPECT_FALSE(Shown(h.gm()->BackToMainMenuConfirmPanel)) << "Esc answers cancel";
  EXPECT_TRUE(Shown(h.gm()->FloatingMenuPanel));
  // Closes the menu that the cancelled question fell back to; the map button is disabled while it
  // is open.
  key(Key::Escape);

  ASSERT_TRUE(h.Click("MapButton"));
  key(Key::Escape);
  EXPECT_FALSE(Shown(h.gm()->MapPanel));
  EXPECT_TRUE(GameManager::inputValidity);

  h.gm()->TouchArrow(3);
  key(Key::Escape);
  EXPECT_FALSE(Shown(h.gm()->NextMapPanel));
  EXPECT_TRUE(GameManager::inputValidity);
  // The same arrow again after Esc dismissed its panel: cancelling must not stop it from asking
  // once more. Confirming direction 3 takes the map's x from 0 to 1.
  h.gm()->TouchArrow(3);
  key(Key::Enter);
  h.Step();
  EXPECT_EQ(SaveData::Instance().nowPositionInMapIntX, 1) << "Enter answers confirm";
}

}  // namespace
}  // namespace fc
