/*
 * Tests the main menu from its layout to the scene each button leads to, with the tutorial key and
 * the save file as the two inputs that decide which question a new game asks. A test usually sets
 * those inputs, opens the menu, presses buttons by name, and then steps a frame so that the
 * requested scene becomes active. The parameterized suite checks that each listed way into a new
 * game drops the world save left in memory. The folder-in-use screen is tested with a harness of
 * its own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "front_end_fixture.h"
#include "frontend/main_menu_manager.h"
#include "platform/audio/audio.h"
#include "platform/scene/game_object.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "world/my_data.h"
#include "world/my_util.h"
#include "world/save_data.h"

namespace fc::test {
namespace {

using Names = std::vector<std::string>;
// Its presence decides whether a new game offers the tutorial: the tests set it to
// "completeTutorial" or "skipTutorial", and both suppress the question.
constexpr const char* kKey = "isCompleteTutorial";
const Color kGrey{0.5f, 0.5f, 0.5f, 1};
// Listed in scene order, because UsableButtons returns that order and the vectors are compared
// element by element.
const Names kMenuButtons{"NewGameButton", "DailyWorldButton", "RecordsButton", "ContinueGameButton", "ExitGameButton"};

class MainMenu : public FrontEndTest {
 protected:
  Text* ContinueCaption() const { return Menu()->ContinueGameText; }
  // False for a missing object as well as for a hidden one.
  bool Shown(const std::string& name) const {
    GameObject* o = Object(name);
    return o && o->activeInHierarchy();
  }
};

TEST_F(MainMenu, LayoutHoldsEveryReferenceAndBothQuestionsStartHidden) {
  Open("MainMenu");
  MainMenuManager* m = Menu();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->ContinueGameButton, ButtonNamed("ContinueGameButton"));
  EXPECT_EQ(m->TutorialConfirmPanel, Object("TutorialConfirmPanel"));
  EXPECT_EQ(m->NewGameConfirmPanel, Object("NewGameConfirmPanel"));
  ASSERT_NE(m->MyCanvas, nullptr);
  ASSERT_NE(m->ContinueGameText, nullptr);
  EXPECT_EQ(m->ContinueGameText->text, "继续游戏");
  EXPECT_FALSE(Shown("TutorialConfirmPanel"));
  EXPECT_FALSE(Shown("NewGameConfirmPanel"));
  // Every button of the menu lies under MyCanvas, the question buttons included.
  for (const char* name : {"NewGameButton", "DailyWorldButton", "RecordsButton", "ContinueGameButton",
                           "ExitGameButton", "TutorialConfirmButton",
                           "TutorialCancelButton", "NewGameConfirmButton", "NewGameCancelButton"}) {
    ASSERT_NE(ButtonNamed(name), nullptr) << name;
    // Climbs to the root of the hierarchy, so a button may be nested at any depth below the
    // canvas.
    const Transform* t = &ButtonNamed(name)->gameObject()->transform;
    while (t->parent()) t = t->parent();
    EXPECT_EQ(t->gameObject(), m->MyCanvas) << name;
  }
}

TEST_F(MainMenu, WithoutASaveContinueIsGreyAndDoesNothing) {
  Open("MainMenu");
  EXPECT_EQ(ContinueCaption()->color, kGrey);
  EXPECT_FALSE(Menu()->ContinueGameButton->interactable);
  EXPECT_FALSE(Press("ContinueGameButton"));
  // A press only requests a scene; the change shows after a frame. Without this step the check
  // below would pass even if the press had asked for the game.
  Step();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
}

TEST_F(MainMenu, WithASaveContinueKeepsTheLookTheSceneGivesIt) {
  WriteSave();
  Open("MainMenu");
  EXPECT_NE(ContinueCaption()->color, kGrey);
  EXPECT_TRUE(Menu()->ContinueGameButton->interactable);
  EXPECT_EQ(UsableButtons(), kMenuButtons);
}

TEST_F(MainMenu, ContinueReplacesTheWorldSaveWithTheFileAndStartsTheGame) {
  // Both values differ from those of a fresh save (100 and 1), so finding them later proves that
  // they came from the file.
  SaveData::Instance().playerHp = 37;
  SaveData::Instance().nowLevelDifficulty = 4;
  WriteSave();
  SaveData::SetInstance(nullptr);  // as a fresh run of the program
  Open("MainMenu");
  ASSERT_TRUE(Press("ContinueGameButton"));
  // Checked before the step: the press itself has loaded the file, ahead of the scene change.
  EXPECT_EQ(SaveData::Instance().playerHp, 37);
  EXPECT_EQ(SaveData::Instance().nowLevelDifficulty, 4);
  Step();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");
  EXPECT_TRUE(HasSave()) << "continuing keeps the save file";
}

TEST_F(MainMenu, KeyPresentAndNoSaveStartsTheGameAtOnce) {
  PlayerPrefs::SetString(kKey, "completeTutorial");
  Open("MainMenu");
  ASSERT_TRUE(Press("NewGameButton"));
  EXPECT_FALSE(Shown("TutorialConfirmPanel"));
  EXPECT_FALSE(Shown("NewGameConfirmPanel"));
  Step();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");
}

TEST_F(MainMenu, KeyAndSaveAskBeforeOverwritingAndCancelRestoresEveryButton) {
  PlayerPrefs::SetString(kKey, "skipTutorial");
  WriteSave();
  Open("MainMenu");
  ASSERT_TRUE(Press("NewGameButton"));
  EXPECT_TRUE(Shown("NewGameConfirmPanel"));
  EXPECT_FALSE(Shown("TutorialConfirmPanel"));
  // While the question is open the menu's own buttons are unusable, which leaves its two answers
  // alone.
  EXPECT_EQ(UsableButtons(), (Names{"NewGameConfirmButton", "NewGameCancelButton"}));
  Step(3);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu") << "a question waits for its answer";

  ASSERT_TRUE(Press("NewGameCancelButton"));
  EXPECT_FALSE(Shown("NewGameConfirmPanel"));
  EXPECT_EQ(UsableButtons(), kMenuButtons);
  EXPECT_NE(ContinueCaption()->color, kGrey);
  EXPECT_TRUE(HasSave());
  Step();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");

  // The question can be asked again, and confirming it deletes the save.
  ASSERT_TRUE(Press("NewGameButton"));
  ASSERT_TRUE(Press("NewGameConfirmButton"));
  EXPECT_FALSE(HasSave());
  Step();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");
}

TEST_F(MainMenu, KeyAbsentAsksForTheTutorialWhetherOrNotASaveExists) {
  // The second pass still finds no key, since the first leaves the question unanswered; only the
  // save differs between them.
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "with a save" : "without a save");
    if (save) WriteSave();
    Open("MainMenu");
    ASSERT_TRUE(Press("NewGameButton"));
    EXPECT_TRUE(Shown("TutorialConfirmPanel"));
    EXPECT_FALSE(Shown("NewGameConfirmPanel"));
    EXPECT_EQ(UsableButtons(), (Names{"TutorialConfirmButton", "TutorialCancelButton"}));
  }
}

TEST_F(MainMenu, RefusingTheTutorialRemembersItAndKeepsTheSave) {
  WriteSave();
  Open("MainMenu");
  ASSERT_TRUE(Press("NewGameButton"));
  ASSERT_TRUE(Press("TutorialCancelButton"));
  // Refusing writes the key at once, which is why the next visit below goes straight to the
  // question about the save.
  EXPECT_EQ(PlayerPrefs::GetString(kKey), "skipTutorial");
  EXPECT_TRUE(HasSave());
  Step();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");

  // Next visit: continue is offered, and a new game asks about the save, not the tutorial.
  Open("MainMenu");
  EXPECT_TRUE(Menu()->ContinueGameButton->interactable);
  ASSERT_TRUE(Press("NewGameButton"));
  EXPECT_TRUE(Shown("NewGameConfirmPanel"));
  EXPECT_FALSE(Shown("TutorialConfirmPanel"));
}

TEST_F(MainMenu, AcceptingTheTutorialDeletesTheSaveAndOpensIt) {
  WriteSave();
  Open("MainMenu");
  ASSERT_TRUE(Press("NewGameButton"));
  ASSERT_TRUE(Press("TutorialConfirmButton"));
  EXPECT_FALSE(HasSave());
  EXPECT_FALSE(PlayerPrefs::HasKey(kKey)) << "only finishing the tutorial writes the key";
  Step();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Tutorial");
}

TEST_F(MainMenu, AfterAWinContinueIsGreyAgain) {
  WriteSave();
  Open("MainMenu");
  // Establishes that continue was usable before the deletion, so the grey button afterwards is a
  // change and not the starting state.
  ASSERT_TRUE(Menu()->ContinueGameButton->interactable);
  MyUtil::DeleteSaveFile(MyData::Instance().SAVE_DATA_FILE_NAME);  // as winning does
  Open("MainMenu");
  EXPECT_EQ(ContinueCaption()->color, kGrey);
  EXPECT_FALSE(Menu()->ContinueGameButton->interactable);
}

TEST_F(MainMenu, ExitQuitsTheApplication) {
  Open("MainMenu");
  EXPECT_FALSE(engine_.quitRequested());
  ASSERT_TRUE(Press("ExitGameButton"));
  EXPECT_TRUE(engine_.quitRequested());
}

// A web page cannot end itself: the menu offers no exit there, and the rest works as ever.
TEST_F(MainMenu, WhereThePlatformCannotQuitTheExitIsHidden) {
  // A backend that differs from a desktop one in the answer that matters here, CanQuit. It records
  // audio so that the scene's sounds have a device.
  struct PageLike final : Backend {
    RecorderAudioDevice audio;
    void Draw(Engine&) override {}
    IAudioDevice& Audio() override { return audio; }
    bool CanQuit() const override { return false; }
  } page;
  // Set before the menu is opened, so the menu already meets this backend when its components
  // start.
  engine_.SetBackend(&page);
  // Put back before `page` goes, however the test ends: the scenes' sounds stop through it.
  struct Restore {
    // Declared after `page`, so it is destroyed first: locals go in reverse order, and the
    // destructor also runs when an ASSERT returns early.
    Engine& e;
    ~Restore() { e.SetBackend(nullptr); }
  } restore{engine_};
  Open("MainMenu");
  EXPECT_FALSE(Shown("ExitGameButton"));
  EXPECT_TRUE(Shown("NewGameButton"));
  EXPECT_TRUE(Shown("ContinueGameButton"));
  // Called directly because the hidden button cannot be clicked; the request itself must have no
  // effect here either.
  Menu()->ExitGame();
  EXPECT_FALSE(engine_.quitRequested());
}

// A game left in memory (stats, world cell, visited maps) must not leak into the next new
// game, whichever way the new game is started.
struct NewGamePath {
  const char* name;
  // Whether the tutorial key is set before the menu opens; without it a plain new game asks about
  // the tutorial.
  bool key;
  bool save;
  // Pressed in order with no frame between them: the menu button first, then the answer to its
  // question, if it asks one.
  std::vector<const char*> presses;
  int tutorialTaps;  // NextTip presses in the tutorial, if it is played
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const NewGamePath& p, std::ostream* os) { *os << p.name; }

class SecondNewGame : public MainMenu, public ::testing::WithParamInterface<NewGamePath> {};

TEST_P(SecondNewGame, StartsFromAFreshWorldSave) {
  const NewGamePath& p = GetParam();
  if (p.key) PlayerPrefs::SetString(kKey, "skipTutorial");
  SaveData::Instance();
  // If the old save were freed, the new one could be allocated at the same address, and the
  // pointer comparison below would fail although the save had been replaced.
  const std::shared_ptr<SaveData> earlier = SaveData::HeldInstance();  // held: no address reuse
  // Each value differs from the fresh one expected below, so a field carried over shows up.
  earlier->playerHp = 12;
  earlier->playerFood = 3;
  earlier->nowPositionInMapIntX = 5;
  earlier->nowPositionInMapIntY = 8;
  earlier->nowLevelDifficulty = 14;
  // The file receives the same used values, so a path that wrongly loaded it would fail as well.
  if (p.save) WriteSave();

  Open("MainMenu");
  for (const char* b : p.presses) ASSERT_TRUE(Press(b)) << b;
  if (p.tutorialTaps > 0) {
    // The tutorial becomes active only after a frame, and its button cannot be found before that.
    Step();
    ASSERT_EQ(SceneManager::ActiveSceneName(), "Tutorial");
    for (int i = 0; i < p.tutorialTaps; ++i) ASSERT_TRUE(Press("NextTipButton"));
  }
  // Read before the next step: the save must already be replaced when the presses return, not
  // later by the game scene.
  const SaveData* fresh = &SaveData::Instance();
  EXPECT_NE(fresh, earlier.get());
  EXPECT_EQ(fresh->playerHp, 100);
  EXPECT_EQ(fresh->playerFood, 100);
  EXPECT_EQ(fresh->nowPositionInMapIntX, 0);
  EXPECT_EQ(fresh->nowPositionInMapIntY, 0);
  EXPECT_EQ(fresh->nowLevelDifficulty, 1);
  Step();
  ASSERT_EQ(SceneManager::ActiveSceneName(), "Main");
  // Checked again once the game scene has started, which must not bring the earlier position or
  // health back.
  EXPECT_EQ(SaveData::Instance().nowPositionInMapIntX, 0);
  EXPECT_EQ(SaveData::Instance().nowPositionInMapIntY, 0);
  EXPECT_EQ(SaveData::Instance().playerHp, 100);
  // Whichever way it began, the record of runs can name the world.
  EXPECT_TRUE(SaveData::Instance().worldSeed.has_value());
}

// The screen of a copy that found its data folder held: the message and one way out, which
// a tap, a click or Esc takes, and nothing that reads or writes the folder.
TEST(FolderInUse, TheScreenOffersOnlyToQuit) {
  for (bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "Esc" : "a tap");
    // A new harness for each pass, because the quit request and the data folder must both start
    // unused.
    GameHarness h(1);
    h.Load("InUse");
    std::vector<std::string> buttons;
    // Collects usable buttons by the same test as UsableButtons, which belongs to the fixture and
    // is not available in a plain TEST.
    h.engine().scenes.ForEachObject([&](GameObject& o) {
      if (auto* b = o.GetComponent<Button>(); b && o.activeInHierarchy() && b->interactable) buttons.push_back(o.name);
    });
    EXPECT_EQ(buttons, Names{"InUseQuitButton"});
    ASSERT_NE(h.Find("InUseText"), nullptr);
    EXPECT_EQ(h.Find("InUseText")->GetComponent<Text>()->text, "游戏已在另一个窗口中运行");
    EXPECT_FALSE(h.engine().quitRequested());
    if (byKey) h.engine().input.QueueKey(Key::Escape);
    else ASSERT_TRUE(h.TapWidget("InUseQuitButton"));
    h.Step(3);
    EXPECT_TRUE(h.engine().quitRequested());
    EXPECT_TRUE(std::filesystem::is_empty(h.dataDir())) << "nothing was written";
  }
}

// Covers the new game and the daily world with and without a question on the way. For example,
// ThroughTheTutorial has neither key nor save: it accepts the tutorial and taps 13 times, 12 to
// reach the last tip and one to finish. DailyDirectly also lacks the key, yet goes straight to the
// game, as the daily world does not offer the tutorial. The lambda turns each name into the test's
// suffix, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    EveryWay, SecondNewGame,
    ::testing::Values(NewGamePath{"Directly", true, false, {"NewGameButton"}, 0},
                      NewGamePath{"OverTheSave", true, true, {"NewGameButton", "NewGameConfirmButton"}, 0},
                      NewGamePath{"RefusingTheTutorial", false, true, {"NewGameButton", "TutorialCancelButton"}, 0},
                      NewGamePath{"ThroughTheTutorial", false, false, {"NewGameButton", "TutorialConfirmButton"}, 13},
                      NewGamePath{"DailyDirectly", false, false, {"DailyWorldButton"}, 0},
                      NewGamePath{"DailyOverTheSave", true, true, {"DailyWorldButton", "NewGameConfirmButton"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fc::test
