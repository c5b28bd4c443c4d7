#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "world/run_record.h"
#include "platform/scene/object_ref.h"
#include "platform/task/task.h"

namespace fc {

class Role;
class Collider2D;
class GameObject;
class Text;
class Image;
class Slider;

// Runs one game scene: the player's stats, the input switch, the turns, pick-ups, arrows,
// winning and the in-game panels. Made anew with every load of "Main"; its static flags last.
class GameManager : public Component {
 public:
  using EndTurnDelegate = std::function<void()>;

  // ---- scene references, set by the scene's layout ----
  Text* HPText = nullptr;
  Text* foodText = nullptr;
  Text* actionText = nullptr;
  Text* nextMapText = nullptr;
  Image* playerImage = nullptr;
  GameObject* WinningPanel = nullptr;
  GameObject* FloatingMenuPanel = nullptr;
  GameObject* BottomMenuPanel = nullptr;
  GameObject* GameOverPanel = nullptr;
  GameObject* NextMapPanel = nullptr;
  GameObject* MapPanel = nullptr;
  GameObject* BackToMainMenuConfirmPanel = nullptr;
  GameObject* SettingPanel = nullptr;
  GameObject* LoadGameConfirmPanel = nullptr;
  Text* backToMainMenuText = nullptr;  // the question of BackToMainMenuConfirmPanel
  Text* winningSummaryText = nullptr;
  Text* gameOverSummaryText = nullptr;
  // The end panels' share buttons' captions: "分享", "已复制" once it is on the clipboard.
  Text* winningShareText = nullptr;
  Text* gameOverShareText = nullptr;
  GameObject* nextMapConfirmButton = nullptr;
  GameObject* floor = nullptr;
  GameObject* tipText = nullptr;
  GameObject* EndTurnQuestionPanel = nullptr;  // asks before an end of turn that may kill
  Slider* _musicSlider = nullptr;
  Slider* _sfxSlider = nullptr;

  // ---- shared state, one value for the whole run ----
  static bool inputValidity;
  static bool winningTheGame;
  static bool isLoadGame;

  static GameManager* Instance();
  // Name of the veil over world cell (x, y) on the world map picture.
  static std::string MapFogName(int x, int y);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // ---- properties ----
  int HP() const { return hp; }
  void SetHP(int v);
  int Food() const { return food; }
  void SetFood(int v);
  int Action() const { return action; }
  void SetAction(int v);
  bool MyTurn() const { return myTurn; }
  void SetMyTurn(bool v);
  bool EnemyTurn() const { return enemyTurn; }
  void SetEnemyTurn(bool v);
  bool GameStop() const { return gameStop; }
  void SetGameStop(bool v);
  bool CanPlayerMove() const { return canPlayerMove; }
  void SetCanPlayerMove(bool v) { canPlayerMove = v; }
  static bool WinningTheGame() { return winningTheGame; }
  void SetWinningTheGame(bool v);
  int SelectedEnemyIndex() const { return SelectedEnemy; }
  int ArrowFlag() const { return arrowFlag; }

  // ---- turn cycle ----
  void EndTurnButtonDown();
  void EndTurn();
  // The player asks for the rest of the enemies' turn at a quicker pace: only the time scale
  // changes, so every wait and walk, and so the outcome, stays what it was. Refused outside the
  // enemies' turn, while play halts, after the end of the game, and in the frame that turn
  // began (the key that ended the player's turn is not also a hurry). True when the pace changed.
  bool HurryEnemyTurn();
  bool Hurried() const { return hurried; }
  static constexpr float kHurriedTimeScale = 4;

  // What the enemies could take next turn, as the board's hints work it out for where the
  // player stands: how many can strike and the most they take together.
  void SetNextTurnDanger(int strikers, int damage);
  int NextTurnStrikers() const { return nextTurnStrikers; }
  int NextTurnDamage() const { return nextTurnDamage; }
  // Whether ending the turn now can take the last HP: the food shortfall, then the most the
  // enemies take. 回合结束 shows it in red, and a tap on it asks first.
  bool EndTurnMayKill() const;
  void EndTurnQuestionYes();
  void EndTurnQuestionNo();
  // How many enemies may begin their turn in one frame on the current board: an enemy that
  // has nothing to do hands over at once, and on a board full of them that chain alone would
  // hold a frame for seconds, reading no input. The rest wait for the next frame.
  static int EnemyTurnsPerFrame();
  // The line the last enemies' turn left on the tip ("" when it changed nothing).
  const std::string& TurnSummary() const { return turnSummary; }

  // ---- pick-ups, arrows, next map, winning ----
  void OnTriggerItems(Collider2D* collider);
  void Winning();
  void TouchArrow(int flag);
  void NextMapPanelBackToGame();
  void MoveToNextMap();
  void WinningPanelBackToMainMenu();
  // An enemy of this map was struck dead; the end panels count it.
  void EnemyBeaten();
  // What the end panels sum up about the game in hand: "回合：12 · 地图：5 · 击败：7".
  static std::string SummaryLine();

  // ---- panels and menus ----
  void OpenFloatingMenuPanel();
  void FloatingMenuBackToGame();
  void FloatingMenuBackToMainMenu();
  void FloatingMenuConfirmBackToMainMenu();
  void FloatingMenuCancelBackToMainMenu();
  void FloatingMenuSetting();
  void SettingBackToFloatingMenu();
  void ToggleMusic();
  void ToggleSFX();
  // Less motion: decoration jumps to its end; kept across runs.
  void ToggleReduceMotion();
  void MusicVolume();
  void SFXVolume();
  void FloatingMenuSaveGame();
  // With play in hand that no kept save has, and a save to load, asks first.
  void FloatingMenuLoadGame();
  void FloatingMenuConfirmLoadGame();
  void FloatingMenuCancelLoadGame();
  void FloatingMenuResetTutorial();
  void OpenMap();
  void CloseMap();
  void OpenTipText(const std::string& text);
  // The game-over panel's offers.
  void GameOverBackToMainMenu();
  void GameOverLoadGame();

  // ---- the run's end ----
  // The run that just ended, as the record keeps it (empty before the end).
  const std::optional<RunEntry>& FinishedRunEntry() const { return finishedRun; }
  // What the share button copies: the world and the result, and in a page the link to the
  // same world.
  std::string ShareText() const;
  // Copies ShareText; the pressed panel's caption says "已复制" once the clipboard has it.
  void ShareRun();

 private:
  // The panels that halt play while they are open; kPausePanels in the .cpp names their objects.
  enum class PausePanel { kFloatingMenu, kMap, kNextMap, kEndTurnQuestion };
  // Shows or hides the panel; while it is open play halts and the board's input is off.
  void SetPausePanel(PausePanel panel, bool open);
  void EveryEnemyTurn();
  // 回合结束 red while ending the turn can kill.
  void RefreshEndTurnWarning();
  // What the turn just over did, for the tip: food, action, HP and who took it.
  std::string BuildTurnSummary() const;
  // Floats what a pick-up at `cell` gave each stat, from the stats before it (HP, food, action).
  void FloatGains(Vec2 cell, const std::array<int, 3>& offered, const int (&was)[3]);
  // Back to the normal pace; the scale is left alone unless a hurry had set it.
  void EndHurry();
  void InitMapOnMenu();
  void ClearMapFog();
  Task TipTextFadeOut(std::function<void()> onComplete);
  void RefreshGameOverPanel();
  // Fills the summary label of an end panel and takes the board's marks from behind it.
  void ShowEnd(Text* summary);
  void LoadGame();
  // Play happened that only a save would keep.
  static void MarkUnsavedPlay();
  // The save is kept: the menu closes with the success tip.
  void SaveKept();
  // The refusal of a save that did not last; `why` becomes a tip when not empty.
  void RefuseSave(const std::string& why);
  // Makes every button of the floating menu unpressable, or gives each back its state.
  void HoldFloatingMenu(bool hold);

  GameObject* Player = nullptr;
  std::vector<std::shared_ptr<Role>> enemys;
  int SelectedEnemy = 0;
  EndTurnDelegate endTurnDelegate;
  int hp = 0, food = 0, action = 0;
  bool myTurn = false;
  bool enemyTurn = false;
  bool gameStop = false;
  bool canPlayerMove = false;
  int arrowFlag = 0;
  bool hurried = false;
  bool takingStats = false;  // Start reads the stats from the save: no play
  // The run's end, kept in the record once (a death loaded past and died again is a new end).
  void FinishRun(bool won);
  std::optional<RunEntry> finishedRun;
  std::shared_ptr<int> alive = std::make_shared<int>(0);  // answers of a later frame check it
  int64_t enemyTurnFrame = -1;  // the frame the running enemies' turn began
  int64_t handOverFrame = -1;   // the frame of the last enemy's turn begun, and how many it began
  int handOvers = 0;
  bool handOverWaiting = false;  // the next enemy waits for the next frame
  int nextTurnStrikers = 0, nextTurnDamage = 0;
  // Over one end of turn: the stats before it, and what took HP, in order ("" is hunger).
  int turnHp = 0, turnFood = 0, turnAction = 0;
  std::vector<std::string> turnHurtBy;
  std::string turnSummary;
  int tipFontSize = 0;  // the tip's own size, which a long summary sets smaller for a while
  ObjectRef playerRef;
  uint64_t tipFadeId = 0;
  std::vector<std::pair<ObjectRef, bool>> heldButtons;  // the menu's buttons while a save waits
  std::vector<ObjectRef> mapFog;  // the world map's pictures and veils while it is open  // the running fade; a new tip ends the old one

  static GameManager* _instance;
  static ObjectRef _instanceObject;
};

}  // namespace fc
