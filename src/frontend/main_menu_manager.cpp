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
#include "world/save_data.h"

namespace fc {

namespace {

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

}  // namespace

void MainMenuManager::Start() {
  SetActive(TutorialConfirmPanel, false);
  SetActive(NewGameConfirmPanel, false);
  if (!Engine::Current().backend().CanQuit()) SetActive(ExitGameButton, false);
  reflashContinueGame();
  if (!Lasting::Available()) ShowNotice("浏览器不允许保存，本次进度不会保留");
  if (AudioManager* audio = AudioManager::Alive()) audio->PlayMusic("BackgroundMusic");
}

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
  MyUtil::SetAllButtonInteractableInPanel(MyCanvas, false);
  for (const std::string& name : {confirmButton, cancelButton})
    if (Button* b = FindButtonUnder(MyCanvas, name)) b->interactable = true;
}

void MainMenuManager::StartNewWorld() { SaveData::SetInstance(nullptr); }

void MainMenuManager::NewGame() {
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
  StartNewWorld();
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
  StartNewWorld();
  SceneManager::LoadScene("Main");
}

void MainMenuManager::NewGameCancel() {
  SetActive(NewGameConfirmPanel, false);
  MyUtil::SetAllButtonInteractableInPanel(MyCanvas, true);
  reflashContinueGame();
}

void MainMenuManager::ContinueGame() {
  MyUtil::LoadSaveData();
  SceneManager::LoadScene("Main");
}

void MainMenuManager::ExitGame() {
  if (Engine::Current().backend().CanQuit()) Engine::Current().Quit();
}

}  // namespace fc
