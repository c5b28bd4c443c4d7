// A double tap on the menu's and the record's buttons is one intent: the button acts once, and
// the second press never reaches what the first one opened under the same finger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front_end_fixture.h"
#include "game/game_manager.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"
#include "world/my_util.h"

namespace fc::test {
namespace {

class DoubleTap : public FrontEndTest {
 protected:
  DoubleTap() { PlayerPrefs::SetString("isCompleteTutorial", "skipTutorial"); }

  // Two presses on the same spot about 130 ms apart, whatever is under the second one.
  void Twice(const std::string& name) {
    GameObject* button = Object(name);
    ASSERT_TRUE(button && button->activeInHierarchy()) << name;
    const Vec2 spot = ui::RectOf(*button).centre;
    engine_.input.QueueTapAtCanvas(spot);
    Step(8);
    engine_.input.QueueTapAtCanvas(spot);
    Step(40);
  }
  std::string TextOf(const std::string& name) const { return ComponentOf<Text>(Object(name))->text; }
  bool Shown(const std::string& name) const {
    GameObject* o = Object(name);
    return o && o->activeInHierarchy();
  }
};

TEST_F(DoubleTap, TheRecordsScreenOpensOnItsFirstPageAndTurnsOnePage) {
  WriteRecordOfWins(12);
  Open("MainMenu");
  Twice("RecordsButton");
  ASSERT_EQ(SceneManager::ActiveSceneName(), "Records");
  EXPECT_EQ(TextOf("RecordsPageText"), "1 / 3");
  Twice("RecordsNextButton");
  EXPECT_EQ(TextOf("RecordsPageText"), "2 / 3");
  Twice("RecordsPreviousButton");
  EXPECT_EQ(TextOf("RecordsPageText"), "1 / 3");
  // Back on the menu, the second press starts no game and asks nothing.
  WriteSave();
  Twice("RecordsBackButton");
  ASSERT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
  EXPECT_FALSE(Shown("NewGameConfirmPanel"));
  EXPECT_TRUE(HasSave());
}

TEST_F(DoubleTap, TheDailyWorldAsksOnceAndTheSecondPressAnswersNothing) {
  WriteSave();
  Open("MainMenu");
  Twice("DailyWorldButton");
  EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
  EXPECT_TRUE(Shown("NewGameConfirmPanel"));
  EXPECT_TRUE(HasSave()) << "nothing overwritten before the answer";
}

TEST_F(DoubleTap, ShareCopiesOnce) {
  auto& headless = *dynamic_cast<HeadlessBackend*>(&engine_.backend());
  for (const bool won : {true, false}) {
    SCOPED_TRACE(won ? "won" : "died");
    headless.copied.clear();
    Open("MainMenu");
    ASSERT_TRUE(Press("NewGameButton"));
    if (Shown("NewGameConfirmPanel")) {
      ASSERT_TRUE(Press("NewGameConfirmButton"));
    }
    Step(2);
    ASSERT_EQ(SceneManager::ActiveSceneName(), "Main");
    ASSERT_TRUE(harness_.WaitIdle());
    if (won) harness_.gm()->Winning();
    else harness_.gm()->SetHP(0);
    Step(30);
    Twice(won ? "WinningShareButton" : "GameOverShareButton");
    EXPECT_EQ(headless.copied.size(), 1u);
  }
}

}  // namespace
}  // namespace fc::test
