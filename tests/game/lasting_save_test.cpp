// A save whose storage answers later (a browser's IndexedDB): the tip and the menu wait for
// the answer, and say only what it was. Played with a keeper that answers when the test says.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frontend/main_menu_manager.h"
#include "game/game_manager.h"
#include "game/lasting_wait.h"
#include "platform/audio/audio.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/storage/lasting.h"
#include "platform/ui/ui.h"
#include "support/game_harness.h"
#include "world/my_util.h"

namespace fc {
namespace {

using test::GameHarness;

// The changes handed to the keeper, in order; the test answers for them.
std::vector<uint64_t> g_asked;
void RecordChange(uint64_t change) { g_asked.push_back(change); }

class LastingSave : public ::testing::Test {
 protected:
  void SetUp() override {
    g_asked.clear();
    Lasting::SetKeeper(RecordChange);
  }
  void TearDown() override {
    Lasting::SetKeeper(nullptr);
    Lasting::SetAvailable(true);
    Lasting::KeptUpTo(Lasting::Newest());
  }
  void StartGame() {
    h.Load("Main");
    ASSERT_TRUE(h.WaitIdle(10));
  }
  bool Interactable(const std::string& name) const {
    GameObject* o = h.Find(name);
    return o && o->GetComponent<Button>()->interactable;
  }
  bool MenuShown() const { return h.gm()->FloatingMenuPanel->activeInHierarchy(); }
  bool TipShown() const { return h.gm()->tipText->activeInHierarchy(); }
  std::string Tip() const { return h.gm()->tipText->GetComponent<Text>()->text; }
  bool RefusedShown() const {
    GameObject* button = h.Find("SaveGameButton");
    Transform* mark = button ? button->transform.Find("RefusedMark") : nullptr;
    return mark && mark->gameObject()->activeInHierarchy();
  }
  int RefusedSounds() const {
    auto* rec = dynamic_cast<RecorderAudioDevice*>(&h.engine().backend().Audio());
    int n = 0;
    if (rec)
      for (const auto& e : rec->events) n += e.clip.find("refused") != std::string::npos;
    return n;
  }
  GameHarness h{3};
};

// Every answer a keeper can give (or not give) ends the wait in what it says, and only then.
TEST_F(LastingSave, TheTipWaitsForTheKeepersAnswerAndTellsIt) {
  struct Case {
    const char* name;
    std::function<void(uint64_t)> answer;  // given the save's change, after a few frames
    int framesAfter;                        // frames until the answer shows
    bool kept;
  };
  const int timeout = static_cast<int>(LastingWait::kTimeoutSeconds * 60) + 10;
  const Case cases[] = {
      {"kept", [](uint64_t c) { Lasting::KeptUpTo(c); }, 1, true},
      {"lost (quota)", [](uint64_t c) { Lasting::LostUpTo(c); }, 1, false},
      {"never answered", [](uint64_t) {}, timeout, false},
  };
  StartGame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int food = h.gm()->Food();
    const int sounds = RefusedSounds();
    ASSERT_TRUE(h.Click("MenuButton"));
    const bool loadWas = Interactable("LoadGameButton");
    ASSERT_TRUE(h.Click("SaveGameButton"));
    ASSERT_FALSE(g_asked.empty()) << "the save reached the keeper";
    const uint64_t change = Lasting::Newest();
    const size_t asked = g_asked.size();
    h.Step(5);
    EXPECT_FALSE(TipShown()) << "no tip before the answer";
    EXPECT_TRUE(MenuShown());
    EXPECT_FALSE(RefusedShown());
    // A second tap while the first save is on its way saves nothing more.
    EXPECT_FALSE(Interactable("SaveGameButton"));
    EXPECT_FALSE(Interactable("BackToGameButton")) << "and the menu cannot be left before the answer";
    ASSERT_TRUE(h.TapWidget("SaveGameButton"));
    h.Step();
    EXPECT_EQ(g_asked.size(), asked);

    c.answer(change);
    if (c.framesAfter > 1) {
      h.Step(c.framesAfter - 20);
      EXPECT_FALSE(TipShown()) << "still waiting, short of the time-out";
      EXPECT_TRUE(MenuShown());
      h.Step(20);
    } else {
      h.Step(c.framesAfter);
    }
    auto* wait = h.gm()->gameObject()->GetComponent<LastingWait>();
    ASSERT_NE(wait, nullptr);
    EXPECT_FALSE(wait->Waiting());
    EXPECT_EQ(wait->RunningTaskCount(), 0u) << "the wait ends with the answer: no frames spent on it after";
    EXPECT_EQ(h.gm()->Food(), food) << "the game in hand stays";
    if (c.kept) {
      EXPECT_TRUE(TipShown());
      EXPECT_EQ(Tip(), "保存成功");
      EXPECT_FALSE(MenuShown());
      EXPECT_TRUE(GameManager::inputValidity);
      EXPECT_EQ(RefusedSounds(), sounds);
    } else {
      EXPECT_NE(Tip(), "保存成功");
      EXPECT_TRUE(MenuShown()) << "the menu stays for another try";
      EXPECT_TRUE(RefusedShown());
      EXPECT_EQ(RefusedSounds(), sounds + 1);
      ASSERT_TRUE(Interactable("BackToGameButton")) << "the menu's buttons are given back";
      EXPECT_TRUE(Interactable("SaveGameButton"));
      EXPECT_EQ(Interactable("LoadGameButton"), loadWas);
      h.Step(120);  // the tip and the mark run out
      ASSERT_TRUE(h.Click("BackToGameButton"));
    }
    h.Step(120);
  }
}

// A change the keeper answers for before the handler looks (as natively) shows the tip in the
// same frame, and a lost one turns kept once a later write carries the whole folder.
TEST_F(LastingSave, ALaterKeptChangeCarriesAnEarlierLostOne) {
  StartGame();
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("SaveGameButton"));
  const uint64_t first = Lasting::Newest();
  Lasting::LostUpTo(first);
  h.Step();
  EXPECT_EQ(Lasting::FateOf(first), Lasting::Fate::kLost);
  ASSERT_TRUE(h.Click("SaveGameButton"));
  const uint64_t second = Lasting::Newest();
  ASSERT_GT(second, first);
  Lasting::KeptUpTo(second);
  EXPECT_EQ(Lasting::FateOf(first), Lasting::Fate::kKept);
  h.Step();
  EXPECT_EQ(Tip(), "保存成功");
  EXPECT_FALSE(MenuShown());
}

// Storage refused the whole visit: the menu says so, continue is not offered even over a save
// file, and saving refuses at once with its reason, writing nothing.
TEST_F(LastingSave, StorageRefusedForTheVisitIsSaidAndNothingPretendsToSave) {
  Lasting::SetAvailable(false);
  h.WriteData("save", "{}");
  h.Load("MainMenu");
  GameObject* notice = h.Find("MenuNoticeText");
  ASSERT_NE(notice, nullptr) << "the notice line shows";
  EXPECT_EQ(notice->GetComponent<Text>()->text, "浏览器不允许保存，本次进度不会保留");
  EXPECT_FALSE(Interactable("ContinueGameButton"));

  h.engine().storage.Remove("save");
  StartGame();
  const int sounds = RefusedSounds();
  const uint64_t before = Lasting::Newest();
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("SaveGameButton"));
  EXPECT_EQ(Tip(), "浏览器无法保存");
  EXPECT_TRUE(MenuShown());
  EXPECT_TRUE(RefusedShown());
  EXPECT_EQ(RefusedSounds(), sounds + 1);
  EXPECT_EQ(Lasting::Newest(), before) << "nothing was written";
  EXPECT_FALSE(MyUtil::hasSaveFile());
}

// With storage at hand the notice line stays hidden.
TEST_F(LastingSave, TheMenuSaysNothingWhenStorageIsThere) {
  h.Load("MainMenu");
  EXPECT_EQ(h.Find("MenuNoticeText"), nullptr);
}

}  // namespace
}  // namespace fc
