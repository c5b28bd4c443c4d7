/*
 * Runs the main menu, where a handler loads the next scene at once or first opens a question whose
 * two buttons have handlers of their own. A new world is prepared in memory before "Main" is
 * loaded: the random generator is seeded and a fresh SaveData notes the seed. While the overwrite
 * question is open, dailyAsked_ remembers whether the answer is for a daily world or an ordinary
 * one.
 */
#include "frontend/main_menu_manager.h"

#include "frontend/audio_manager.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/storage/lasting.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "world/my_data.h"
#include "frontend/my_util_panel.h"
#include "world/my_util.h"
#include "world/run_record.h"
#include "world/save_data.h"

#include <utility>

namespace fc {

namespace {

// Only the presence of this key counts for NewGame. Declining the tutorial and finishing it both
// write it, with different values.
constexpr const char* kTutorialKey = "isCompleteTutorial";

// A button object of that name under `root`, active or not.
Button* FindButtonUnder(GameObject* root, const std::string& name) {
  if (!root) return nullptr;
  for (Button* b : root->GetComponentsInChildren<Button>(true))
    if (b->gameObject()->name == name) return b;
  return nullptr;
}

void SetActive(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

// A function static, so a day set before any menu exists waits here until a menu's Start takes it.
std::string& DailyOnArrival() {
  static std::string day;
  return day;
}

// Seeds the page link takes whole (nine digits) and a player can read out.
constexpr uint64_t kDrawnSeeds = 1000000000;

}  // namespace

void MainMenuManager::Start() {
  SetActive(TutorialConfirmPanel, false);
  SetActive(NewGameConfirmPanel, false);
  if (!Engine::Current().backend().CanQuit()) SetActive(ExitGameButton, false);
  // This call and the next two share one notice line, and a later text replaces an earlier one:
  // the run record's notice wins over the storage warning, which wins over the save's.
  reflashContinueGame();
  if (!Lasting::Available()) ShowNotice("浏览器不允许保存，本次进度不会保留");
  if (const std::string notice = RunRecord::TakeNotice(); !notice.empty()) ShowNotice(notice);
  if (AudioManager* audio = AudioManager::Alive()) audio->PlayMusic("BackgroundMusic");
  // The day is emptied as it is read, so returning to the menu later does not start it again. This
  // must come after the panels are hidden above, because AskDaily may open one of them.
  if (const std::string day = std::exchange(DailyOnArrival(), std::string()); !day.empty()) AskDaily(day);
}

void MainMenuManager::StartDailyOnArrival(const std::string& day) { DailyOnArrival() = day; }

void MainMenuManager::ShowNotice(const std::string& text) {
  if (!MenuNoticeText) return;
  MenuNoticeText->text = text;
  MenuNoticeText->gameObject()->SetActive(!text.empty());
}

std::string MainMenuManager::SaveNotice() {
  switch (MyUtil::LastLoadOutcome()) {
    case MyUtil::LoadOutcome::kDamaged: {
      const std::string aside = MyUtil::MovedAsideName();
      return aside.empty() ? "存档损坏，无法读取" : "存档损坏，已移至\n" + aside;
    }
    case MyUtil::LoadOutcome::kUnreadable:
      return MyUtil::UnreadableForPermission() ? "无法读取存档（没有权限）" : "无法读取存档（读写错误）";
    default:
      return "";
  }
}

void MainMenuManager::reflashContinueGame() {
  // The check comes before SaveNotice, which reports on the last look at the save file.
  const MyUtil::LoadOutcome found = MyUtil::CheckSaveFile();
  // A notice already on the line (the damaged save moved aside at Start) stays.
  if (const std::string notice = SaveNotice(); !notice.empty()) ShowNotice(notice);
  // Nothing kept this visit: a save could be continued, but nothing of it would last.
  if ((found == MyUtil::LoadOutcome::kLoaded || found == MyUtil::LoadOutcome::kFromBackup) && Lasting::Available())
    return;
  if (ContinueGameText) ContinueGameText->color = Color{0.5f, 0.5f, 0.5f, 1};
  if (ContinueGameButton) ContinueGameButton->interactable = false;
}

void MainMenuManager::AskQuestion(GameObject* panel, const std::string& confirmButton,
                                  const std::string& cancelButton) {
  SetActive(panel, true);
  // The whole canvas is switched off before the two answers are switched on; in the other order
  // they would end up disabled too.
  MyUtil::SetAllButtonInteractableInPanel(MyCanvas, false);
  for (const std::string& name : {confirmButton, cancelButton})
    if (Button* b = FindButtonUnder(MyCanvas, name)) b->interactable = true;
}

void MainMenuManager::StartNewWorld() {
  Random& random = Engine::Current().random;
  std::optional<uint64_t> seed = random.UndrawnSeed();
  // Once numbers have been drawn, the old seed no longer describes what comes next. A new one
  // below 1000000000 is drawn and the generator restarted from it, so that worldSeed matches the
  // state the world starts from.
  if (!seed) {
    seed = random.Below(kDrawnSeeds);
    random.Seed(*seed);
  }
  // The old save is dropped first, so that the seed is written to the new one and not to what an
  // earlier game left in memory.
  SaveData::SetInstance(nullptr);
  SaveData::Instance().worldSeed = seed;
}

void MainMenuManager::StartDailyWorld(const std::string& day) {
  const std::optional<Day> d = ParseDay(day);
  // A day that does not parse returns here, before the generator or the save is touched.
  if (!d) return;
  const uint64_t seed = DailySeed(*d);
  // Unlike StartNewWorld, this seeds every time, even when a seed is set and still undrawn: the
  // day alone decides the world.
  Engine::Current().random.Seed(seed);
  SaveData::SetInstance(nullptr);
  SaveData::Instance().worldSeed = seed;
  SaveData::Instance().dailyWorld = day;
}

void MainMenuManager::DailyWorld() { AskDaily(DayText(TodayUtc())); }

void MainMenuManager::AskDaily(const std::string& day) {
  if (MyUtil::hasSaveFile()) {
    // Kept for NewGameConfirm, which has no other way to know that the question was about a daily
    // world.
    dailyAsked_ = day;
    AskQuestion(NewGameConfirmPanel, "NewGameConfirmButton", "NewGameCancelButton");
    return;
  }
  StartDailyWorld(day);
  SceneManager::LoadScene("Main");
}

void MainMenuManager::OpenRecords() { SceneManager::LoadScene("Records"); }

void MainMenuManager::NewGame() {
  // Forgets a day asked about earlier; otherwise confirming the overwrite question would start
  // that daily world instead of an ordinary game.
  dailyAsked_.clear();
  // Without the key the tutorial question comes first, save or no save. With it, a game starts at
  // once if there is no save file, and the overwrite question opens if there is one.
  if (PlayerPrefs::HasKey(kTutorialKey)) {
    if (!MyUtil::hasSaveFile()) {
      StartNewWorld();
      SceneManager::LoadScene("Main");
    } else {
      AskQuestion(NewGameConfirmPanel, "NewGameConfirmButton", "NewGameCancelButton");
    }
    return;
  }
  AskQuestion(TutorialConfirmPanel, "TutorialConfirmButton", "TutorialCancelButton");
}

void MainMenuManager::TutorialConfirm() {
  MyUtil::DeleteSaveFile(MyData::Instance().SAVE_DATA_FILE_NAME);
  // Only clears the old world; the new one is made when the tutorial finishes and calls
  // StartNewWorld.
  SaveData::SetInstance(nullptr);
  SceneManager::LoadScene("Tutorial");
}

// Declining the tutorial still starts a new game; the save file stays, so continue is
// offered again on the next visit to the menu.
void MainMenuManager::TutorialCancel() {
  PlayerPrefs::SetString(kTutorialKey, "skipTutorial");
  StartNewWorld();
  SceneManager::LoadScene("Main");
}

void MainMenuManager::NewGameConfirm() {
  MyUtil::DeleteSaveFile(MyData::Instance().SAVE_DATA_FILE_NAME);
  if (const std::string day = std::exchange(dailyAsked_, std::string()); !day.empty()) StartDailyWorld(day);
  else StartNewWorld();
  SceneManager::LoadScene("Main");
}

void MainMenuManager::NewGameCancel() {
  dailyAsked_.clear();
  SetActive(NewGameConfirmPanel, false);
  // This also enables the continue button, so reflashContinueGame has to run afterwards to grey it
  // again when there is nothing to continue.
  MyUtil::SetAllButtonInteractableInPanel(MyCanvas, true);
  reflashContinueGame();
}

void MainMenuManager::ContinueGame() {
  MyUtil::LoadSaveData();
  SceneManager::LoadScene("Main");
}

void MainMenuManager::ExitGame() {
  // Asks again although Start hides the button, so that any other call does nothing where the
  // program cannot quit.
  if (Engine::Current().backend().CanQuit()) Engine::Current().Quit();
}

}  // namespace fc
