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
  // 1. Register.
  _instance = this;
  _instanceObject = ObjectRef(gameObject());
  // 2. The player placed by the map builder.
  Player = Engine::Current().scenes.Find("Player");
  playerRef = ObjectRef(Player);
  // 3. Stats from the world save, through their rules.
  SaveData& save = SaveData::Instance();
  SetHP(save.playerHp);
  SetFood(save.playerFood);
  SetAction(save.playerAction);
  // 4. Flags.
  winningTheGame = false;
  myTurn = true;
  gameStop = false;
  canPlayerMove = true;
  // 5. Panels hidden.
  for (GameObject* p : {WinningPanel, FloatingMenuPanel, GameOverPanel, MapPanel, NextMapPanel,
                        BackToMainMenuConfirmPanel, SettingPanel})
    Show(p, false);
  // A game saved at 0 HP is over: show that rather than a live-looking board.
  if (hp == 0) RefreshGameOverPanel();
  // 6.
  SelectedEnemy = 0;
  enemys.clear();
  // 7. Directly: the buttons keep what the scene gives them.
  inputValidity = true;
  // 8.
  arrowFlag = 0;
  // 9.
  // A load that had to take the backup says so, from the menu's continue too.
  if (MyUtil::TakeBackupUsedNotice()) OpenTipText("存档损坏，已读取备份");
  else if (isLoadGame) OpenTipText("读取成功");
}

// ---------------------------------------------------------------- stats

void GameManager::SetHP(int v) {
  hp = std::clamp(v, 0, 100);
  SaveData::Instance().playerHp = hp;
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
}

void GameManager::SetAction(int v) {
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
  // The load offer only stands when there is a save to load.
  if (Transform* load = GameOverPanel->transform.Find("GameOverLoadButton"))
    load->gameObject()->SetActive(MyUtil::hasSaveFile());
}

// ---------------------------------------------------------------- turns

void GameManager::EndTurnButtonDown() {
  if (!inputValidity) return;
  endTurnDelegate = [this] { EndTurn(); };
  endTurnDelegate();
}

void GameManager::EndTurn() {
  inputValidity = MyUtil::SwitchBaseInputValidity(inputValidity);
  const MyData& d = MyData::Instance();
  // In 64 bits: a designer's spend or recovery must not overflow on its way to the clamp.
  auto within = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
  const int hpBefore = hp;
  SetFood(within(int64_t{food} - d.foodSpend));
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

void GameManager::EveryEnemyTurn() {
  while (SelectedEnemy < static_cast<int>(enemys.size())) {
    std::shared_ptr<Role> role = enemys[static_cast<size_t>(SelectedEnemy)];
    GameObject* go = role->go.Get();
    ++SelectedEnemy;
    // A dead enemy, or one whose object is gone, could never hand back: pass it over.
    if (!go || go->destroyPending() || role->hp <= 0) continue;
    if (go->SendMessage("EnemyTurn", role)) return;
  }
  EndHurry();
  inputValidity = MyUtil::SwitchBaseInputValidity(inputValidity);
  myTurn = true;
  enemyTurn = false;
}

void GameManager::HurryEnemyTurn() {
  if (hurried || !enemyTurn || gameStop || winningTheGame || hp == 0) return;
  if (Time::frameCount() == enemyTurnFrame) return;
  hurried = true;
  Time::setTimeScale(kHurriedTimeScale);
  // A sleeping window wakes to the new pace at once.
  Engine::Current().RequestFrame();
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
  MyUtil::DeleteSaveFile(MyData::Instance().SAVE_DATA_FILE_NAME);
  Show(WinningPanel, true);
  winningTheGame = true;
  MyUtil::SwitchBaseInputValidity(true);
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
  if (GameObject* mm = Engine::Current().scenes.Find("MainMapManager")) mm->SendMessage("MoveToNextMap", arrowFlag);
}

void GameManager::WinningPanelBackToMainMenu() { SceneManager::LoadScene("MainMenu"); }

// ---------------------------------------------------------------- panels and menus

namespace {
// The objects behind GameManager::PausePanel, in its order.
constexpr GameObject* GameManager::* kPausePanels[] = {&GameManager::FloatingMenuPanel, &GameManager::MapPanel,
                                                       &GameManager::NextMapPanel};
}  // namespace

void GameManager::SetPausePanel(PausePanel panel, bool open) {
  EndHurry();
  Show(this->*kPausePanels[static_cast<int>(panel)], open);
  gameStop = open;
  MyUtil::SwitchBaseInputValidity(open);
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

void GameManager::FloatingMenuBackToMainMenu() { OpenSub(FloatingMenuPanel, BackToMainMenuConfirmPanel); }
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
  const int x = d.nowPosX + s.nowPositionInMapIntX * 128;
  const int y = d.nowPosY + s.nowPositionInMapIntY * 128;
  marker->localPosition = Vec3(static_cast<float>(x), static_cast<float>(y), 0);
  // A grey veil over every map not yet visited, made while the map is open (seventy objects
  // the rest of the time would only cost every frame). Under the marker, over the picture.
  ClearMapFog();
  std::set<std::pair<int, int>> visited;
  for (const auto& m : s.mainMapDatas)
    if (m) visited.insert({m->xInMap, m->yInMap});
  Transform* layer = picture->Find("MapFogLayer");
  if (!layer) return;
  for (int wx = 0; wx < d.mapSizeX; ++wx)
    for (int wy = 0; wy < d.mapSizeY; ++wy) {
      if (visited.count({wx, wy})) continue;
      GameObject* fog = gameObject()->scene()->CreateGameObject(MapFogName(wx, wy), layer);
      fog->transform.localPosition =
          Vec3(static_cast<float>(d.nowPosX + wx * 128), static_cast<float>(d.nowPosY + wy * 128), 0);
      fog->transform.size = {128, 128};
      fog->AddComponent<Image>()->color = Color{0.16f, 0.16f, 0.18f, 0.72f};
      mapFog.emplace_back(fog);
    }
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
    label->text = text;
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
