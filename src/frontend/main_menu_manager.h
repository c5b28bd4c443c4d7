#pragma once
#include <string>

#include "platform/scene/component.h"

namespace fc {

class Button;
class GameObject;
class Text;

// The first screen: new game (with the tutorial question or the overwrite question), the
// daily world (with the overwrite question), the record of runs, continue from the save
// file, exit. Does nothing per frame.
class MainMenuManager : public Component {
 public:
  // ---- scene references, set by the menu's layout ----
  Button* ContinueGameButton = nullptr;
  GameObject* TutorialConfirmPanel = nullptr;
  GameObject* NewGameConfirmPanel = nullptr;
  GameObject* MyCanvas = nullptr;  // every button of the menu lies under it
  Text* ContinueGameText = nullptr;
  GameObject* ExitGameButton = nullptr;  // hidden where the platform cannot quit
  Text* MenuNoticeText = nullptr;        // one line over the menu: what the player should know

  // Puts `text` on the menu's notice line; an empty text hides the line.
  void ShowNotice(const std::string& text);
  // What the last look at the save file found that the player should be told (a damaged save
  // and where it was put, a save that cannot be read); empty when nothing.
  static std::string SaveNotice();

  // Hides both questions, greys continue without a save and starts the menu music, every
  // time the menu scene starts (so the music restarts on each return to the menu). Where
  // the program cannot quit (a browser page), the exit button is hidden.
  void Start() override;

  // The day the next menu to start begins the daily world of, as if 今日世界 were pressed
  // (the program was started with a day); empty: none.
  static void StartDailyOnArrival(const std::string& day);

  // Every new game starts from a fresh world save, not the one a finished or left game
  // still holds in memory, and knows the seed its world is drawn from: the seed last set
  // when nothing was drawn since (the world of --seed N is seed N's), else a new one.
  static void StartNewWorld();

  // ---- button handlers ----
  void NewGame();
  // Today's world (UTC); with a save to lose, the overwrite question first.
  void DailyWorld();
  void OpenRecords();
  void ContinueGame();
  void ExitGame();
  void TutorialConfirm();
  void TutorialCancel();
  void NewGameConfirm();
  void NewGameCancel();

 private:
  // Greys out continue when there is no save file or nothing can be kept (never turns it
  // back on), and says why when a file stands there that cannot be continued.
  void reflashContinueGame();
  // Opens a question: only its two buttons stay usable.
  void AskQuestion(GameObject* panel, const std::string& confirmButton, const std::string& cancelButton);
  // The world of a day: its seed set, the save told which day it is.
  static void StartDailyWorld(const std::string& day);
  void AskDaily(const std::string& day);
  std::string dailyAsked_;  // the day the overwrite question stands for; empty: a new game
};

}  // namespace fc
