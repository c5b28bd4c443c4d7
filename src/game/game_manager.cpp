#include "game/game_manager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <set>

#include "frontend/audio_manager.h"
#include "frontend/main_menu_manager.h"
#include "game/current_map.h"
#include "game/floating_text.h"
#include "game/lasting_wait.h"
#include "game/refused_mark.h"
#include "game/replay_recorder.h"
#include "game/tap_feedback.h"
#include "game/world_map_view.h"
#include "platform/audio/audio.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/resources/resources.h"
#include "platform/scene/game_object.h"
#include "platform/scene/motion.h"
#include "platform/scene/scene.h"
#include "platform/scene/sprite_renderer.h"
#include "platform/storage/lasting.h"
#include "platform/ui/ui.h"
#include "world/create_asset_menu_item.h"
#include "world/create_asset_menu_role.h"
#include "world/item.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "frontend/my_util_panel.h"
#include "game/my_util_ui.h"
#include "world/my_util.h"
#include "world/role.h"
#include "world/save_data.h"

namespace fc {

bool GameManager::inputValidity = false;
bool GameManager::winningTheGame = false;
bool GameManager::isLoadGame = false;
GameManager* GameManager::_instance = nullptr;
ObjectRef GameManager::_instanceObject;

namespace {
void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

// Low stats turn their label red; the words stay the game's.
constexpr int kLowStat = 20;
const Color kLowColor{0.86f, 0.18f, 0.16f, 1};

void Label(Text* t, const char* prefix, int value, const Color& normal) {
  if (!t) return;
  t->text = std::string(prefix) + std::to_string(value);
  t->color = value <= kLowStat ? kLowColor : normal;
}
}  // namespace

GameManager* GameManager::Instance() {
  if (_instance && _instanceObject.Get() && !_instanceObject.Get()->destroyPending()) return _instance;
  _instance = nullptr;
  GameManager* found = nullptr;
  Engine::Current().scenes.ForEachObject([&](GameObject& o) {
    if (!found && !o.destroyPending())
      if (auto* gm = o.GetComponent<GameManager>()) found = gm;
  });
  if (found) {
    _instance = found;
    _instanceObject = ObjectRef(found->gameObject());
  }
  return found;
}

void GameManager::Awake() {
  _instance = this;
  _instanceObject = ObjectRef(gameObject());
  OnMessage("EveryEnemyTurn", [this] { EveryEnemyTurn(); });
  OnMessage("TouchArrow", [this](int flag) { TouchArrow(flag); });
}

void GameManager::OnDestroy() {
  // The scale is the engine's and outlives the scene: a hurried turn ends with it.
  EndHurry();
  if (_instance == this) {
    _instance = nullptr;
    _instanceObject = ObjectRef();
  }
}

void GameManager::Start() {
  // The one manager the scene's statics and the other layers' messages reach.
  _instance = this;
  _instanceObject = ObjectRef(gameObject());
  // Found before the stats are set: the HP sets the player's look, and hunger floats over it.
  Player = Engine::Current().scenes.Find("Player");
  playerRef = ObjectRef(Player);
  // Stats from the world save, through their rules; taken, not played: no run ends at 0 HP
  // and nothing counts as unsaved play.
  SaveData& save = SaveData::Instance();
  takingStats = true;
  SetHP(save.playerHp);
  SetFood(save.playerFood);
  SetAction(save.playerAction);
  takingStats = false;
  // A scene load starts a fresh turn of the player's, whatever the last scene was left in.
  winningTheGame = false;
  myTurn = true;
  gameStop = false;
  canPlayerMove = true;
  // Nothing stands over the board until the play opens it.
  for (GameObject* p : {WinningPanel, FloatingMenuPanel, GameOverPanel, MapPanel, NextMapPanel,
                        BackToMainMenuConfirmPanel, SettingPanel, LoadGameConfirmPanel, EndTurnQuestionPanel})
    Show(p, false);
  // A game saved at 0 HP is over: show that rather than a live-looking board.
  if (hp == 0) RefreshGameOverPanel();
  // No enemy is chosen and none is waiting its turn: the list is taken when the turn ends.
  SelectedEnemy = 0;
  enemys.clear();
  // Set directly, not through the input switch: the buttons keep what the scene gives them.
  inputValidity = true;
  // No arrow is stood on until the player walks onto one.
  arrowFlag = 0;
  // A load that had to take the backup says so, from the menu's continue too.
  if (MyUtil::TakeBackupUsedNotice()) OpenTipText("存档损坏，已读取备份");
  else if (isLoadGame) OpenTipText("读取成功");
  RefreshEndTurnWarning();
}

// ---------------------------------------------------------------- stats

void GameManager::SetHP(int v) {
  // A blow in the enemies' turn is the acting enemy's: only one acts at a time.
  if (enemyTurn && v < hp && SelectedEnemy >= 1 && SelectedEnemy <= static_cast<int>(enemys.size()))
    if (const auto& by = enemys[static_cast<size_t>(SelectedEnemy - 1)]) {
      std::string name = by->name;
      if (by->RoleData && !by->RoleData->description.empty())
        name = by->RoleData->description.substr(0, by->RoleData->description.find("："));
      turnHurtBy.push_back(name);
    }
  const int before = hp;
  hp = std::clamp(v, 0, 100);
  SaveData::Instance().playerHp = hp;
  if (hp == 0 && before > 0 && !takingStats) FinishRun(false);
  const char* icon = hp >= 67 ? "Icons/icon-iHappy"
                     : hp >= 34 ? "Icons/icon-iExpressionless"
                     : hp >= 1  ? "Icons/icon-iCry"
                                : "Icons/icon-iDead";
  if (playerImage) {
    auto sprite = Resources::Load<Sprite>(icon);
    playerImage->sprite = sprite ? sprite->path : std::string(icon);
  }
  if (hp == 0) RefreshGameOverPanel();
  if (GameObject* p = playerRef.Get())
    if (auto* anim = p->GetComponent<Animator>()) anim->SetInteger("Hp", hp);
  static const Color normal{0.96f, 0.93f, 0.86f, 1};
  Label(HPText, "血量：", hp, normal);
  RefreshEndTurnWarning();
}

void GameManager::SetFood(int v) {
  if (v < 0) {
    SetHP(hp + v);
    food = 0;
  } else {
    food = std::min(v, 100);
  }
  SaveData::Instance().playerFood = food;
  static const Color normal{0.96f, 0.93f, 0.86f, 1};
  Label(foodText, "饱食度：", food, normal);
  RefreshEndTurnWarning();
}

void GameManager::SetAction(int v) {
  // Every walk, blow and travel spends action through here.
  if (!takingStats && std::clamp(v, 0, 100) != action) MarkUnsavedPlay();
  action = std::clamp(v, 0, 100);
  SaveData::Instance().playerAction = action;
  static const Color normal{0.96f, 0.93f, 0.86f, 1};
  // Action runs low every turn; only an empty bar is alarming.
  if (actionText) {
    actionText->text = "行动力：" + std::to_string(action);
    actionText->color = action < MyData::Instance().actionSpend ? kLowColor : normal;
  }
}

void GameManager::SetMyTurn(bool v) {
  if (v) enemyTurn = false;
  myTurn = v;
}

void GameManager::SetEnemyTurn(bool v) {
  if (v) myTurn = false;
  enemyTurn = v;
}

void GameManager::SetGameStop(bool v) {
  // A halt ends a hurry; going on afterwards is at the normal pace.
  hurried = false;
  Time::setTimeScale(v ? 0.0f : 1.0f);
  gameStop = v;
}

void GameManager::SetWinningTheGame(bool v) {
  if (v) gameStop = true;
  winningTheGame = v;
}

void GameManager::RefreshGameOverPanel() {
  EndHurry();
  if (!GameOverPanel) return;
  GameOverPanel->SetActive(true);
  ShowEnd(gameOverSummaryText);
  // The load offer only stands when there is a save to load.
  if (Transform* load = GameOverPanel->transform.Find("GameOverLoadButton"))
    load->gameObject()->SetActive(MyUtil::hasSaveFile());
}

// ---------------------------------------------------------------- turns

void GameManager::EndTurnButtonDown() {
  if (!inputValidity) return;
  if (EndTurnMayKill() && EndTurnQuestionPanel) {
    SetPausePanel(PausePanel::kEndTurnQuestion, true);
    return;
  }
  endTurnDelegate = [this] { EndTurn(); };
  endTurnDelegate();
}

void GameManager::EndTurn() {
  MyUtil::SetBaseInputValidity(false);
  MarkUnsavedPlay();
  if (int& turns = SaveData::Instance().turnsPlayed; turns < INT_MAX) ++turns;
  const MyData& d = MyData::Instance();
  turnHp = hp, turnFood = food, turnAction = action;
  turnHurtBy.clear();
  // In 64 bits: a designer's spend or recovery must not overflow on its way to the clamp.
  auto within = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
  const int hpBefore = hp;
  SetFood(within(int64_t{food} - d.foodSpend));
  if (hp < turnHp) turnHurtBy.push_back("");
  SetAction(within(int64_t{action} + d.actionRecovery));
  // Hunger that bit: what it took floats over the player.
  if (GameObject* p = playerRef.Get(); p && hp != hpBefore)
    FloatingText::Show({std::round(p->transform.position().x), std::round(p->transform.position().y)},
                       FloatingText::Signed(hp - hpBefore), FloatingText::kHurt);
  myTurn = false;
  enemyTurn = true;
  enemyTurnFrame = Time::frameCount();
  SelectedEnemy = 0;
  enemys.clear();
  if (auto record = CurrentMapRecord())
    for (const auto& role : record->roles)
      if (role && role->name != "Player") enemys.push_back(role);
  EveryEnemyTurn();
}

int GameManager::EnemyTurnsPerFrame() {
  // Each enemy's search covers the board's cells: a frame begins about this many cells of it.
  constexpr int64_t kCellsPerFrame = 65536;
  const MyData& d = MyData::Instance();
  const int64_t cells = std::max<int64_t>(1, int64_t{d.mainMapCols} * d.mainMapRows);
  return static_cast<int>(std::clamp<int64_t>(kCellsPerFrame / cells, 1, INT_MAX));
}

void GameManager::Update() {
  if (!handOverWaiting) return;
  handOverWaiting = false;
  EveryEnemyTurn();
}

void GameManager::EveryEnemyTurn() {
  if (Time::frameCount() != handOverFrame) {
    handOverFrame = Time::frameCount();
    handOvers = 0;
  }
  while (SelectedEnemy < static_cast<int>(enemys.size())) {
    std::shared_ptr<Role> role = enemys[static_cast<size_t>(SelectedEnemy)];
    GameObject* go = role->go.Get();
    // A dead enemy, or one whose object is gone, could never hand back: pass it over.
    if (!go || go->destroyPending() || role->hp <= 0) {
      ++SelectedEnemy;
      continue;
    }
    if (handOvers >= EnemyTurnsPerFrame()) {
      handOverWaiting = true;
      Engine::Current().RequestFrame();
      return;
    }
    ++SelectedEnemy;
    ++handOvers;
    if (go->SendMessage("EnemyTurn", role)) return;
  }
  EndHurry();
  MyUtil::SetBaseInputValidity(true);
  myTurn = true;
  enemyTurn = false;
  // The new turn opens with what the last one did; a fallen player has the game-over panel.
  turnSummary = BuildTurnSummary();
  if (hp > 0 && !winningTheGame && !turnSummary.empty()) {
    OpenTipText(turnSummary);
    // Longer than most tips: set smaller to stay on one line within the tip's backing.
    if (auto* label = tipText ? tipText->GetComponent<Text>() : nullptr) {
      float ems = 0;
      for (size_t i = 0; i < turnSummary.size();) {
        const unsigned char c = static_cast<unsigned char>(turnSummary[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        ems += n >= 3 ? 1.0f : 0.55f;  // CJK and its marks a whole em, the rest about half
        i += n;
      }
      const float room = tipText->transform.size.x * 0.92f;
      if (ems > 0) label->fontSize = std::min(label->fontSize, static_cast<int>(room / ems));
    }
  }
  RefreshEndTurnWarning();
}

std::string GameManager::BuildTurnSummary() const {
  std::string out;
  auto part = [&out](const std::string& what, int change) {
    if (change == 0) return;
    if (!out.empty()) out += " · ";
    out += what + " " + (change > 0 ? "+" : "") + std::to_string(change);
  };
  part("饱食度", food - turnFood);
  part("行动力", action - turnAction);
  part("血量", hp - turnHp);
  if (hp < turnHp && !turnHurtBy.empty()) {
    // Each cause once, in the order it struck.
    std::vector<std::string> seen;
    for (const std::string& by : turnHurtBy)
      if (std::find(seen.begin(), seen.end(), by) == seen.end()) seen.push_back(by);
    std::string who;
    for (const std::string& by : seen) who += (who.empty() ? "" : "、") + (by.empty() ? std::string("饥饿") : by);
    out += "（" + who + "）";
  }
  return out;
}

void GameManager::SetNextTurnDanger(int strikers, int damage) {
  nextTurnStrikers = std::max(strikers, 0);
  nextTurnDamage = std::max(damage, 0);
  RefreshEndTurnWarning();
}

bool GameManager::EndTurnMayKill() const {
  // As EndTurn spends: a shortfall of food comes off HP first, then each blow.
  const int64_t shortfall = std::min<int64_t>(int64_t{food} - MyData::Instance().foodSpend, 0);
  return hp > 0 && int64_t{hp} + shortfall - nextTurnDamage <= 0;
}

void GameManager::RefreshEndTurnWarning() {
  if (!BottomMenuPanel) return;
  Transform* t = BottomMenuPanel->transform.Find("EndTurnButton");
  auto* img = t ? t->gameObject()->GetComponent<Image>() : nullptr;
  if (!img) return;
  const bool warn = myTurn && !winningTheGame && EndTurnMayKill();
  img->color = warn ? Color{1.0f, 0.42f, 0.36f, 1} : Color{};
}

void GameManager::EndTurnQuestionYes() {
  SetPausePanel(PausePanel::kEndTurnQuestion, false);
  endTurnDelegate = [this] { EndTurn(); };
  endTurnDelegate();
}

void GameManager::EndTurnQuestionNo() { SetPausePanel(PausePanel::kEndTurnQuestion, false); }

bool GameManager::HurryEnemyTurn() {
  if (hurried || !enemyTurn || gameStop || winningTheGame || hp == 0) return false;
  if (Time::frameCount() == enemyTurnFrame) return false;
  hurried = true;
  Time::setTimeScale(kHurriedTimeScale);
  // A sleeping window wakes to the new pace at once.
  Engine::Current().RequestFrame();
  return true;
}

void GameManager::EndHurry() {
  if (!hurried) return;
  hurried = false;
  if (Engine::HasCurrent()) Time::setTimeScale(1);
}

// ---------------------------------------------------------------- pick-ups, arrows, winning

void GameManager::OnTriggerItems(Collider2D* collider) {
  if (!collider || !collider->gameObject()) return;
  GameObject* o = collider->gameObject();
  if (o->destroyPending()) return;  // already eaten this frame
  if (o->tag == "Food" || o->tag == "Cure") {
    Item finder;
    auto def = finder.FindItemByFileName(o->name);
    if (!def) return;
    const int was[] = {hp, food, action};
    SetHP(hp + def->hpChange);
    SetFood(food + def->foodChange);
    SetAction(action + def->actionChange);
    FloatGains(o->transform.position().xy(), {def->hpChange, def->foodChange, def->actionChange}, was);
    if (auto record = CurrentMapRecord()) record->RemoveItemByVector3AndName(o->transform.position(), o->name);
    o->scene()->Destroy(o);
    // Even one that changed no stat is gone from the map.
    MarkUnsavedPlay();
  } else if (o->tag == "Landmark" && o->name == "Exit") {
    Winning();
  }
}

void GameManager::FloatGains(Vec2 cell, const std::array<int, 3>& offered, const int (&was)[3]) {
  // What each stat really gained, after the clamp: "+0" for a full one. A stat the item does
  // not touch says nothing unless a shortfall moved it.
  const int now[] = {hp, food, action};
  static const char* const kStat[] = {"血", "饱", "行"};
  static const Color kColor[] = {FloatingText::kHp, FloatingText::kFood, FloatingText::kAction};
  for (int i = 0; i < 3; ++i)
    if (offered[static_cast<size_t>(i)] != 0 || now[i] != was[i])
      FloatingText::Show(cell, kStat[i] + FloatingText::Signed(now[i] - was[i]), kColor[i]);
}

void GameManager::Winning() {
  EndHurry();
  FinishRun(true);
  MyUtil::DeleteSaveFile(MyData::Instance().SAVE_DATA_FILE_NAME);
  Show(WinningPanel, true);
  winningTheGame = true;
  ShowEnd(winningSummaryText);
  RefreshEndTurnWarning();
  MyUtil::SetBaseInputValidity(false);
}

void GameManager::TouchArrow(int flag) {
  arrowFlag = flag;
  SetPausePanel(PausePanel::kNextMap, true);
  const std::string c = std::to_string(MyData::Instance().nextMapSpend);
  const bool enough = action >= MyData::Instance().nextMapSpend;
  if (nextMapText)
    nextMapText->text = "前往下一个地图消耗" + c + (enough ? "点行动力，是否前往？" : "点行动力，行动力不足");
  Show(nextMapConfirmButton, enough);
  // Alone, the cancel button takes the middle; beside confirm, the other half.
  if (nextMapConfirmButton)
    if (Transform* row = nextMapConfirmButton->transform.parent())
      if (Transform* cancel = row->Find("NextMapCancelButton")) {
        const Vec3 go = nextMapConfirmButton->transform.localPosition;
        cancel->localPosition = Vec3(enough ? -go.x : 0, go.y, go.z);
      }
}

void GameManager::NextMapPanelBackToGame() { SetPausePanel(PausePanel::kNextMap, false); }

void GameManager::MoveToNextMap() {
  MarkUnsavedPlay();
  if (GameObject* mm = Engine::Current().scenes.Find("MainMapManager")) mm->SendMessage("MoveToNextMap", arrowFlag);
}

void GameManager::WinningPanelBackToMainMenu() { SceneManager::LoadScene("MainMenu"); }

void GameManager::EnemyBeaten() {
  if (int& beaten = SaveData::Instance().enemiesBeaten; beaten < INT_MAX) ++beaten;
  MarkUnsavedPlay();
}

std::string GameManager::SummaryLine() {
  const SaveData& s = SaveData::Instance();
  return "回合：" + std::to_string(s.turnsPlayed) + " · 地图：" + std::to_string(s.mainMapDatas.size()) +
         " · 击败：" + std::to_string(s.enemiesBeaten);
}

void GameManager::ShowEnd(Text* summary) {
  if (summary) summary->text = SummaryLine();
  // The path and tap marks would show through the panel's dim layer; the game is over, so
  // they go for good (the reach and threat marks see the end themselves).
  if (TapFeedback* marks = TapFeedback::Find()) {
    marks->ClearPreview();
    marks->HideCursor();
    marks->gameObject()->SetActive(false);
  }
}

void GameManager::MarkUnsavedPlay() { SaveData::Instance().unsavedPlay = true; }

// ---------------------------------------------------------------- panels and menus

namespace {
// The objects behind GameManager::PausePanel, in its order.
constexpr GameObject* GameManager::* kPausePanels[] = {&GameManager::FloatingMenuPanel, &GameManager::MapPanel,
                                                       &GameManager::NextMapPanel, &GameManager::EndTurnQuestionPanel};
}  // namespace

void GameManager::SetPausePanel(PausePanel panel, bool open) {
  EndHurry();
  Show(this->*kPausePanels[static_cast<int>(panel)], open);
  gameStop = open;
  // A panel over the board holds the input; closing it gives the input back.
  MyUtil::SetBaseInputValidity(!open);
}

void GameManager::OpenFloatingMenuPanel() { SetPausePanel(PausePanel::kFloatingMenu, true); }
void GameManager::FloatingMenuBackToGame() { SetPausePanel(PausePanel::kFloatingMenu, false); }

namespace {
void OpenSub(GameObject* menu, GameObject* sub) {
  Show(sub, true);
  MyUtil::SetAllButtonInteractableInPanel(menu, false);
  MyUtil::SetAllButtonInteractableInPanel(sub, true);
}
void CloseSub(GameObject* menu, GameObject* sub) {
  Show(sub, false);
  MyUtil::SetAllButtonInteractableInPanel(menu, true);
}
}  // namespace

void GameManager::FloatingMenuBackToMainMenu() {
  if (backToMainMenuText)
    backToMainMenuText->text = SaveData::Instance().unsavedPlay ? "未保存的进度将会丢失，返回主菜单？" : "返回主菜单？";
  OpenSub(FloatingMenuPanel, BackToMainMenuConfirmPanel);
}
void GameManager::FloatingMenuCancelBackToMainMenu() { CloseSub(FloatingMenuPanel, BackToMainMenuConfirmPanel); }
void GameManager::FloatingMenuConfirmBackToMainMenu() { SceneManager::LoadScene("MainMenu"); }
void GameManager::FloatingMenuSetting() { OpenSub(FloatingMenuPanel, SettingPanel); }
void GameManager::SettingBackToFloatingMenu() { CloseSub(FloatingMenuPanel, SettingPanel); }

void GameManager::ToggleMusic() {
  if (AudioManager* a = AudioManager::Alive()) a->ToggleMusic();
}

void GameManager::ToggleSFX() {
  if (AudioManager* a = AudioManager::Alive()) a->ToggleSFX();
}

void GameManager::ToggleReduceMotion() { motion::SetChosen(!motion::Chosen()); }

void GameManager::MusicVolume() {
  AudioManager* a = AudioManager::Alive();
  if (a && a->musicSource && _musicSlider) a->musicSource->setVolume(_musicSlider->value());
}

void GameManager::SFXVolume() {
  AudioManager* a = AudioManager::Alive();
  if (a && a->sfxSource && _sfxSlider) a->sfxSource->setVolume(_sfxSlider->value());
}

void GameManager::FloatingMenuSaveGame() {
  LastingWait* wait = gameObject()->GetComponent<LastingWait>();
  if (wait && wait->Waiting()) return;
  // Storage refused this whole visit: writing would only pretend.
  if (!Lasting::Available()) {
    RefuseSave("浏览器无法保存");
    return;
  }
  if (!MyUtil::SaveSaveData()) {
    // Nothing whole reached the disk (full, read-only, gone), or the file there is not ours
    // to write over.
    switch (MyUtil::LastSaveOutcome()) {
      case MyUtil::SaveOutcome::kChangedElsewhere: RefuseSave("存档已被另一处改动，未保存"); break;
      case MyUtil::SaveOutcome::kUnreadable: RefuseSave("无法读取存档，未保存"); break;
      default: RefuseSave(""); break;
    }
    return;
  }
  const uint64_t change = Lasting::Newest();
  if (Lasting::FateOf(change) == Lasting::Fate::kKept) {
    SaveKept();
    return;
  }
  // The page's storage answers later. Until it does the menu stays as it is, no button of it
  // pressable, so a second tap neither saves twice nor leaves before the answer.
  HoldFloatingMenu(true);
  if (!wait) wait = gameObject()->AddComponent<LastingWait>();
  wait->Begin(change, [this](Lasting::Fate fate) {
    HoldFloatingMenu(false);
    if (fate == Lasting::Fate::kKept)
      SaveKept();
    else
      RefuseSave("浏览器无法保存");
  });
}

void GameManager::SaveKept() {
  // Only now: a save the browser may still refuse keeps nothing yet, and while it waits the
  // menu is held, so no play can slip in between the write and this.
  SaveData::Instance().unsavedPlay = false;
  SetPausePanel(PausePanel::kFloatingMenu, false);
  OpenTipText("保存成功");
}

void GameManager::RefuseSave(const std::string& why) {
  // Nothing lasting was written (disk full, read-only, gone; the browser's storage refused):
  // no success tip, the menu stays open with the refusal on the save button, and the game in
  // hand stays as it is.
  if (FloatingMenuPanel)
    for (Button* b : FloatingMenuPanel->GetComponentsInChildren<Button>(true))
      if (b->gameObject()->name == "SaveGameButton") RefusedMark::ShowOn(b->gameObject());
  if (AudioManager* a = AudioManager::Alive()) a->PlaySFX("refused");
  if (!why.empty()) OpenTipText(why);
}

void GameManager::HoldFloatingMenu(bool hold) {
  if (hold) {
    heldButtons.clear();
    if (!FloatingMenuPanel) return;
    for (Button* b : FloatingMenuPanel->GetComponentsInChildren<Button>(true)) {
      heldButtons.emplace_back(ObjectRef(b->gameObject()), b->interactable);
      b->interactable = false;
    }
    return;
  }
  for (auto& [ref, was] : heldButtons)
    if (GameObject* o = ref.Get())
      if (auto* b = o->GetComponent<Button>()) b->interactable = was;
  heldButtons.clear();
}

void GameManager::FloatingMenuLoadGame() {
  // Asked only when a load would go ahead: with nothing that loads the tip says so at once.
  if (SaveData::Instance().unsavedPlay && LoadGameConfirmPanel && MyUtil::hasSaveFile()) {
    OpenSub(FloatingMenuPanel, LoadGameConfirmPanel);
    return;
  }
  LoadGame();
}

void GameManager::FloatingMenuConfirmLoadGame() {
  CloseSub(FloatingMenuPanel, LoadGameConfirmPanel);
  LoadGame();
}

void GameManager::FloatingMenuCancelLoadGame() { CloseSub(FloatingMenuPanel, LoadGameConfirmPanel); }

void GameManager::LoadGame() {
  // Neither the save nor its backup loads: the game in hand stays, as with no save at all,
  // and the tip says why when there was something there.
  if (!MyUtil::LoadSaveData()) {
    switch (MyUtil::LastLoadOutcome()) {
      case MyUtil::LoadOutcome::kDamaged: OpenTipText("存档损坏，无法读取"); break;
      case MyUtil::LoadOutcome::kUnreadable: OpenTipText(MainMenuManager::SaveNotice()); break;
      default: OpenTipText("没有存档"); break;
    }
    return;
  }
  SetPausePanel(PausePanel::kFloatingMenu, false);
  isLoadGame = true;
  SceneManager::LoadScene(SceneManager::ActiveSceneName());
}

void GameManager::FloatingMenuResetTutorial() {
  PlayerPrefs::DeleteKey("isCompleteTutorial");
  OpenTipText("重置新手教程成功");
}

void GameManager::FinishRun(bool won) {
  if (finishedRun) return;
  const SaveData& s = SaveData::Instance();
  finishedRun = FinishedRun(RunOrigin{s.worldSeed, s.dailyWorld}, won, s.turnsPlayed,
                            static_cast<int>(s.mainMapDatas.size()), s.enemiesBeaten);
  if (const ReplayRecorder* r = ReplayRecorder::Current()) finishedRun->replay = r->CurrentReplayFile();
  // A record that cannot be kept costs the player nothing of the game: the panels still
  // stand. The record marks a repeat of the day, which the share then says too.
  RunRecord::Add(*finishedRun);
}

std::string GameManager::ShareText() const {
  if (!finishedRun) return "";
  std::string text = fc::ShareText(*finishedRun);
  const std::string address = Engine::Current().backend().PageAddress();
  const std::string query = ShareQuery(*finishedRun);
  if (!address.empty() && !query.empty()) text += "\n" + address + query;
  return text;
}

void GameManager::ShareRun() {
  if (!finishedRun) return;
  Text* caption = winningTheGame ? winningShareText : gameOverShareText;
  std::weak_ptr<int> stillHere = alive;
  Engine::Current().backend().CopyText(ShareText(), [stillHere, caption](bool ok) {
    if (stillHere.expired() || !caption) return;
    caption->text = ok ? "已复制" : "无法复制";
  });
}

void GameManager::GameOverBackToMainMenu() { SceneManager::LoadScene("MainMenu"); }

void GameManager::GameOverLoadGame() {
  if (!MyUtil::LoadSaveData()) return;
  isLoadGame = true;
  SceneManager::LoadScene(SceneManager::ActiveSceneName());
}

void GameManager::OpenMap() {
  SetPausePanel(PausePanel::kMap, true);
  InitMapOnMenu();
}

void GameManager::InitMapOnMenu() {
  if (!MapPanel) return;
  Transform* picture = MapPanel->transform.Find("MapPanel");
  Transform* marker = picture ? picture->Find("NowPos") : nullptr;
  if (!marker) return;
  const MyData& d = MyData::Instance();
  const SaveData& s = SaveData::Instance();
  // A world too large for 128 units a map shrinks to fit; the marker stays big enough to find.
  const WorldMapGrid grid = WorldMapGrid::For(d);
  const Vec2 at = grid.Centre(s.nowPositionInMapIntX, s.nowPositionInMapIntY);
  marker->localPosition = Vec3(at.x, at.y, 0);
  marker->size = Vec2{1, 1} * std::max(grid.square, 48.0f);
  // The visited maps drawn from their records and a veil over the rest, made while the map
  // is open (seventy objects the rest of the time would only cost every frame). Under the
  // marker, over the picture.
  ClearMapFog();
  Transform* layer = picture->Find("MapFogLayer");
  Transform* views = picture->Find("MapViewLayer");
  BuildWorldMapView(views ? views : layer, layer, s, d, &MapFogName, mapFog);
}

void GameManager::ClearMapFog() {
  for (ObjectRef& r : mapFog)
    if (GameObject* o = r.Get()) o->scene()->Destroy(o);
  mapFog.clear();
}

std::string GameManager::MapFogName(int x, int y) { return "MapFog" + std::to_string(x) + "_" + std::to_string(y); }

void GameManager::CloseMap() {
  SetPausePanel(PausePanel::kMap, false);
  ClearMapFog();
}

void GameManager::OpenTipText(const std::string& text) {
  isLoadGame = false;
  if (!tipText) return;
  if (auto* label = tipText->GetComponent<Text>()) {
    if (tipFontSize == 0) tipFontSize = label->fontSize;
    label->text = text;
    label->fontSize = tipFontSize;
    label->color.a = 1;
  }
  if (auto* backing = tipText->GetComponent<Image>()) backing->color.a = 1;
  tipText->transform.localPosition = Vec3(0, 0, 0);
  tipText->SetActive(true);
  // One label, one fade: a new tip ends the one still running.
  StopAllTasks();
  GameObject* tip = tipText;
  StartTask(TipTextFadeOut([tip] { tip->SetActive(false); }));
}

Task GameManager::TipTextFadeOut(std::function<void()> onComplete) {
  Text* textUI = tipText ? tipText->GetComponent<Text>() : nullptr;
  float time = 100;
  while (time > 0) {
    // With less motion the tip stands still and whole for the same time, then goes.
    if (motion::Reduced()) {
      time -= 1;
      co_await NextFrame{};
      continue;
    }
    Vec3 p = tipText->transform.localPosition;
    tipText->transform.localPosition = Vec3(p.x, p.y + 1, p.z);
    if (textUI) textUI->color.a += -0.5f / time;
    if (auto* backing = tipText->GetComponent<Image>(); backing && textUI)
      backing->color.a = std::clamp(textUI->color.a, 0.0f, 1.0f);
    time -= 1;
    co_await NextFrame{};
  }
  if (onComplete) onComplete();
}

}  // namespace fc
