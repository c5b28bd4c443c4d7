// Saving and loading as the player does it, on disks that fail: a save that did not reach the
// disk says so and keeps the old save; a load that finds nothing usable keeps the game in hand.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "game/game_manager.h"
#include "platform/audio/audio.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "support/game_harness.h"
#include "support/temp_dir.h"
#include "frontend/main_menu_manager.h"
#include "world/my_util.h"
#include "world/save_file.h"
#include "world/save_data.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using test::GameHarness;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A small file system of its own over the data folder (root only); unmounted at the end.
class Tmpfs {
 public:
  explicit Tmpfs(const fs::path& at, const char* size) : at_(at) {
    mounted_ = ::geteuid() == 0 && ::mount("tmpfs", at.c_str(), "tmpfs", 0, size) == 0;
  }
  ~Tmpfs() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool ReadOnly() { return ::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }
  // Fills what is left with one file.
  void Fill() {
    std::ofstream out(at_ / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (out.write(block.data(), block.size())) {
    }
  }

 private:
  fs::path at_;
  bool mounted_ = false;
};

class SaveFlows : public ::testing::Test {
 protected:
  void SetUp() override {
    h.Load("Main");
    ASSERT_TRUE(h.WaitIdle(10));
  }
  void TearDown() override { h.engine().storage.FailWritesForTest(false); }

  fs::path SaveFile() { return h.engine().storage.PathOf("save"); }
  bool MenuShown() const { return h.gm()->FloatingMenuPanel->activeInHierarchy(); }
  bool TipShown() const { return h.gm()->tipText->activeInHierarchy(); }
  std::string Tip() const { return h.gm()->tipText->GetComponent<Text>()->text; }
  GameObject* RefusedMark() const {
    GameObject* button = h.Find("SaveGameButton");
    Transform* mark = button ? button->transform.Find("RefusedMark") : nullptr;
    return mark ? mark->gameObject() : nullptr;
  }
  int RefusedSounds() {
    auto* rec = dynamic_cast<RecorderAudioDevice*>(&h.engine().backend().Audio());
    int n = 0;
    if (rec)
      for (const auto& e : rec->events) n += e.clip.find("refused") != std::string::npos;
    return n;
  }
  // Saves through the menu and lets the tip run out.
  void SaveFromMenu() {
    ASSERT_TRUE(h.Click("MenuButton"));
    ASSERT_TRUE(h.Click("SaveGameButton"));
    ASSERT_EQ(Tip(), "保存成功");
    h.Step(110);
    ASSERT_FALSE(TipShown());
  }
  void EndTurn() {
    ASSERT_TRUE(h.Click("EndTurnButton"));
    ASSERT_TRUE(h.WaitIdle());
    // The turn's summary on the tip fades first, so a tip seen later is the save's.
    h.Step(110);
    ASSERT_FALSE(TipShown());
  }


 public:
  GameHarness h{5};
};

TEST_F(SaveFlows, ASaveThatDoesNotReachTheDiskSaysSoAndKeepsTheOldSave) {
  struct Case {
    const char* what;
    const char* tmpfsSize;  // a file system of its own, or none
    std::function<bool(SaveFlows&, Tmpfs&)> breakDisk;  // false: cannot be had here
  };
  const Case cases[] = {
      {"a failing write", nullptr, [](SaveFlows& f, Tmpfs&) { return f.h.engine().storage.FailWritesForTest(true), true; }},
      {"a full disk", "size=512k", [](SaveFlows&, Tmpfs& fs) { return fs.Fill(), true; }},
      {"a read-only folder", "size=512k", [](SaveFlows&, Tmpfs& fs) { return fs.ReadOnly(); }},
      {"a folder that cannot be made", nullptr,
       [](SaveFlows& t, Tmpfs&) {
         // The data folder's place is taken by a file: it can be neither written nor made.
         const fs::path dir = t.h.engine().storage.dataDir();
         std::ofstream(dir / "taken") << "x";
         t.h.engine().storage.SetDataDir(dir / "taken" / "farcorner");
         return true;
       }},
  };
  const fs::path dir = h.engine().storage.dataDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.engine().storage.SetDataDir(dir);
    Tmpfs tmpfs(dir, c.tmpfsSize ? c.tmpfsSize : "");
    if (c.tmpfsSize && !tmpfs.mounted()) {
      std::printf("skipped \"%s\": a file system of its own needs root\n", c.what);
      continue;
    }
    SaveFromMenu();
    const fs::path savedAt = SaveFile();
    const std::string whole = ReadFile(savedAt);
    ASSERT_FALSE(whole.empty());
    EndTurn();
    const int food = h.gm()->Food();
    const int sounds = RefusedSounds();
    if (!c.breakDisk(*this, tmpfs)) {
      std::printf("skipped \"%s\": not to be had here\n", c.what);
      continue;
    }

    ASSERT_TRUE(h.Click("MenuButton"));
    ASSERT_TRUE(h.Click("SaveGameButton"));
    EXPECT_FALSE(TipShown()) << "no success tip";
    EXPECT_TRUE(MenuShown()) << "the menu stays for another try";
    ASSERT_NE(RefusedMark(), nullptr);
    EXPECT_TRUE(RefusedMark()->activeInHierarchy());
    EXPECT_EQ(RefusedSounds(), sounds + 1);
    EXPECT_EQ(h.gm()->Food(), food) << "the game in hand is untouched";
    EXPECT_EQ(ReadFile(savedAt), whole) << "the old save is whole";
    h.Step(40);
    EXPECT_FALSE(RefusedMark()->activeInHierarchy()) << "the mark fades like the board's";

    // Mended, the next save goes through.
    h.engine().storage.FailWritesForTest(false);
    h.engine().storage.SetDataDir(dir);
    std::error_code ec;
    fs::remove(dir / "taken", ec);
    ASSERT_TRUE(h.Click("BackToGameButton"));
    h.Step(2);
  }
}

TEST_F(SaveFlows, AFolderRemovedUnderTheGameIsMadeAgainAndTheSaveIsTrue) {
  SaveFromMenu();
  fs::remove_all(h.engine().storage.dataDir());
  EndTurn();
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("SaveGameButton"));
  EXPECT_EQ(Tip(), "保存成功");
  SaveData::SetInstance(nullptr);
  ASSERT_TRUE(MyUtil::LoadSaveData());
  EXPECT_EQ(SaveData::Instance().playerFood, 95) << "what the tip promised is on disk";
}

TEST_F(SaveFlows, ALoadTakesTheBackupAndOtherwiseKeepsTheGameInHand) {
  SaveFromMenu();  // food 100
  EndTurn();
  SaveFromMenu();  // food 95; the food-100 save is the backup now
  EndTurn();       // food 90 in hand

  // The save is damaged: the load takes the backup.
  std::ofstream(SaveFile(), std::ios::trunc) << "{\"playerFood\":";
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("LoadGameButton"));
  ASSERT_TRUE(h.Click("ConfirmLoadButton")) << "a turn since the save, and a backup to load: asked first";
  h.Step(2);
  EXPECT_EQ(Tip(), "存档损坏，已读取备份") << "not the plain success tip";
  EXPECT_EQ(h.gm()->Food(), 100);

  // Neither loads: the game in hand stays, and the tip says the save is damaged.
  EndTurn();  // food 95
  const Vec3 at = h.PlayerPos();
  for (const char* name : {"save", "save.bak"}) std::ofstream(h.engine().storage.PathOf(name)) << "garbage";
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("LoadGameButton"));
  EXPECT_EQ(Tip(), "存档损坏，无法读取");
  EXPECT_TRUE(MenuShown());
  h.Step(2);
  EXPECT_EQ(h.gm()->Food(), 95);
  EXPECT_EQ(h.PlayerPos(), at);
  EXPECT_EQ(SaveData::Instance().mainMapDatas.size(), 1u);
}

TEST_F(SaveFlows, ContinueIsGreyWhenNothingLoadsAndTakesTheBackupOtherwise) {
  SaveFromMenu();
  EndTurn();
  SaveFromMenu();  // save: food 95, backup: food 100
  std::ofstream(SaveFile(), std::ios::trunc) << "";

  h.Load("MainMenu");
  Button* cont = h.Find("ContinueGameButton")->GetComponent<Button>();
  EXPECT_TRUE(cont->interactable);
  ASSERT_TRUE(h.Click("ContinueGameButton"));
  h.Step(2);
  ASSERT_EQ(SceneManager::ActiveSceneName(), "Main");
  EXPECT_EQ(h.gm()->Food(), 100) << "the backup";

  std::ofstream(h.engine().storage.PathOf("save.bak"), std::ios::trunc) << "[";
  h.Load("MainMenu");
  EXPECT_FALSE(h.Find("ContinueGameButton")->GetComponent<Button>()->interactable) << "as with no save";
}

// The menu's notice line, "" while it is hidden.
std::string MenuNotice(const GameHarness& h) {
  GameObject* line = h.Find("MenuNoticeText");
  return line && line->activeInHierarchy() ? line->GetComponent<Text>()->text : "";
}

TEST_F(SaveFlows, DamageIsToldOnTheMenuAndAfterContinue) {
  SaveFromMenu();
  EndTurn();
  SaveFromMenu();  // save: food 95, backup: food 100
  h.Load("MainMenu");
  EXPECT_EQ(MenuNotice(h), "") << "nothing to tell";

  // The save is damaged, the backup whole: continue takes it and the game screen says so.
  std::ofstream(SaveFile(), std::ios::trunc) << "{\"playerFood\":9";
  h.Load("MainMenu");
  ASSERT_TRUE(h.Click("ContinueGameButton"));
  h.Step(2);
  ASSERT_EQ(SceneManager::ActiveSceneName(), "Main");
  EXPECT_EQ(h.gm()->Food(), 100);
  EXPECT_TRUE(TipShown());
  EXPECT_EQ(Tip(), "存档损坏，已读取备份");
  h.Step(110);
  // Told once: a later plain load is a plain success.
  SaveFromMenu();
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("LoadGameButton"));
  h.Step(2);
  EXPECT_EQ(Tip(), "读取成功");

  // Neither loads: the menu says so, and where the save went; continue is grey.
  for (const char* name : {"save", "save.bak"}) std::ofstream(h.engine().storage.PathOf(name)) << "garbage";
  h.Load("MainMenu");
  EXPECT_FALSE(h.Find("ContinueGameButton")->GetComponent<Button>()->interactable);
  const std::string notice = MenuNotice(h);
  const std::string prefix = "存档损坏，已移至\n";
  ASSERT_EQ(notice.rfind(prefix, 0), 0u) << notice;
  const std::string aside = notice.substr(prefix.size());
  EXPECT_EQ(aside.rfind("save.damaged-", 0), 0u) << aside;
  EXPECT_EQ(ReadFile(h.engine().storage.PathOf(aside)), "garbage") << "the named file holds the save";
  EXPECT_FALSE(fs::exists(SaveFile()));
  // Cancelling a question on the menu keeps the line.
  PlayerPrefs::SetString("isCompleteTutorial", "skipTutorial");
  h.Find("MainMenuManager")->GetComponent<MainMenuManager>()->NewGameCancel();
  EXPECT_EQ(MenuNotice(h), notice);
  h.Find("MainMenuManager")->GetComponent<MainMenuManager>()->ShowNotice("");
  EXPECT_EQ(MenuNotice(h), "") << "an empty notice hides the line";
}

// Writes `food` as the game in the save, as another copy of the game saves: the old save
// becomes the backup and a new file takes the name.
void SaveAsAnotherCopy(Storage& storage, int food) {
  SaveData other;
  other.playerFood = food;
  ASSERT_TRUE(SaveFile::WhyUnplayable(other).empty());
  ASSERT_TRUE(storage.WriteAtomicKeeping("save", "save.bak", true, *SaveFile::ToJson(other)));
}

TEST_F(SaveFlows, AFileAnotherCopyChangedIsNeverWrittenOverNorDeleted) {
  SaveFromMenu();  // this copy's game, food 100
  EndTurn();
  Storage& storage = h.engine().storage;
  SaveAsAnotherCopy(storage, 42);
  const std::string theirs = ReadFile(SaveFile()), theirBackup = ReadFile(storage.PathOf("save.bak"));

  // Twice, as in the report: neither the save nor the backup is ours to write over.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ASSERT_TRUE(h.Click("MenuButton"));
    ASSERT_TRUE(h.Click("SaveGameButton"));
    EXPECT_EQ(Tip(), "存档已被另一处改动，未保存");
    ASSERT_NE(RefusedMark(), nullptr);
    EXPECT_TRUE(RefusedMark()->activeInHierarchy());
    EXPECT_TRUE(MenuShown());
    EXPECT_EQ(MyUtil::LastSaveOutcome(), MyUtil::SaveOutcome::kChangedElsewhere);
    EXPECT_EQ(ReadFile(SaveFile()), theirs);
    EXPECT_EQ(ReadFile(storage.PathOf("save.bak")), theirBackup);
    ASSERT_TRUE(h.Click("BackToGameButton"));
    h.Step(110);
  }
  // Nor does a win here remove their game.
  h.gm()->Winning();
  EXPECT_EQ(ReadFile(SaveFile()), theirs);
  EXPECT_EQ(ReadFile(storage.PathOf("save.bak")), theirBackup);

  // Loading their game makes it this copy's: saving goes through again.
  h.Load("Main");
  ASSERT_TRUE(h.WaitIdle(10));
  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("LoadGameButton"));
  ASSERT_TRUE(h.Click("ConfirmLoadButton")) << "no save of this copy kept the play in hand: asked first";
  h.Step(2);
  EXPECT_EQ(h.gm()->Food(), 42);
  SaveFromMenu();

  // A save that appears where this copy deleted its own (a new game) is another's too.
  MyUtil::DeleteSaveFile("save");
  ASSERT_FALSE(fs::exists(SaveFile()));
  SaveAsAnotherCopy(storage, 7);
  EXPECT_FALSE(MyUtil::SaveSaveData());
  EXPECT_EQ(MyUtil::LastSaveOutcome(), MyUtil::SaveOutcome::kChangedElsewhere);

  // A changed file that is no game is moved aside as ever, not a reason to refuse.
  ASSERT_TRUE(MyUtil::LoadSaveData());
  std::ofstream(SaveFile(), std::ios::trunc) << "{";
  EXPECT_TRUE(MyUtil::SaveSaveData());
}

// Saves through the floating menu: whether the success tip showed.
bool MenuSave(GameHarness& h) {
  if (!h.Click("MenuButton") || !h.Click("SaveGameButton")) return false;
  const bool saved = h.gm()->tipText->GetComponent<Text>()->text == "保存成功";
  h.Step(110);
  return saved;
}

TEST(SaveFlowsOrdinary, TheOrdinaryWaysToASaveStillSave) {
  struct Case {
    const char* what;
    std::function<void(GameHarness&)> before;  // ends on the game screen
  };
  const auto playFirst = [](GameHarness& h) {
    h.Load("Main");
    ASSERT_TRUE(h.WaitIdle(10));
    ASSERT_TRUE(MenuSave(h));
  };
  const Case cases[] = {
      {"a fresh folder", [](GameHarness& h) { h.Load("Main"); }},
      {"after continue",
       [&](GameHarness& h) {
         playFirst(h);
         h.Load("MainMenu");
         ASSERT_TRUE(h.Click("ContinueGameButton"));
       }},
      {"after a new game over the save",
       [&](GameHarness& h) {
         playFirst(h);
         PlayerPrefs::SetString("isCompleteTutorial", "skipTutorial");
         h.Load("MainMenu");
         ASSERT_TRUE(h.Click("NewGameButton"));
         ASSERT_TRUE(h.Click("NewGameConfirmButton"));
       }},
      {"after a win", [&](GameHarness& h) {
         playFirst(h);
         h.gm()->Winning();
         h.Load("Main");
       }},
      {"over a save an earlier run left, after declining the tutorial",
       [](GameHarness& h) {
         SaveData earlier;
         earlier.playerFood = 60;
         h.WriteData("save", *SaveFile::ToJson(earlier));
         h.Load("MainMenu");
         ASSERT_TRUE(h.Click("NewGameButton"));
         ASSERT_TRUE(h.Click("TutorialCancelButton"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameHarness h(5);
    c.before(h);
    h.Step(2);
    ASSERT_EQ(SceneManager::ActiveSceneName(), "Main");
    ASSERT_TRUE(h.WaitIdle(10));
    EXPECT_TRUE(MenuSave(h));
    EXPECT_EQ(MyUtil::LastSaveOutcome(), MyUtil::SaveOutcome::kSaved);
    SaveData::SetInstance(nullptr);
    EXPECT_TRUE(MyUtil::LoadSaveData());
  }
}

// What a run that cannot read the save file saw, told by a child process that runs as a
// normal user (as root, permission bits do not stop reads).
std::string PlayAsAnotherUser(GameHarness& h) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    ::close(out[0]);
    std::string seen;
    auto note = [&](const std::string& what, const std::string& value) { seen += what + "=" + value + "\n"; };
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
    if (std::ifstream(h.engine().storage.PathOf("save")).good()) ::_exit(77);  // reads are not refused here
    h.Load("MainMenu");
    note("notice", MenuNotice(h));
    note("continue", h.Find("ContinueGameButton")->GetComponent<Button>()->interactable ? "on" : "off");
    h.Click("NewGameButton");
    h.Step(2);
    note("scene", SceneManager::ActiveSceneName());
    h.WaitIdle(10);
    h.Click("MenuButton");
    h.Click("SaveGameButton");
    note("save tip", h.gm()->tipText->GetComponent<Text>()->text);
    GameObject* button = h.Find("SaveGameButton");
    Transform* mark = button ? button->transform.Find("RefusedMark") : nullptr;
    note("refused mark", mark && mark->gameObject()->activeInHierarchy() ? "shown" : "none");
    h.Click("LoadGameButton");
    note("load tip", h.gm()->tipText->GetComponent<Text>()->text);
    h.gm()->Winning();
    MyUtil::DeleteSaveFile("save");
    (void)!::write(out[1], seen.data(), seen.size());
    ::_exit(0);
  }
  ::close(out[1]);
  const std::string seen = test::ReadToEndAndClose(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return "skip";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed, status " + std::to_string(status);
  return seen;
}

TEST(UnreadableSave, AnIntactSaveThatCannotBeReadIsLeftAsItIsAndNeverWrittenOver) {
  GameHarness h(5);
  // A run before this one left a whole save and backup; then (a sudo run, a chmod) the save
  // became unreadable to the player. Nothing of this run has looked at them yet.
  SaveData earlier;
  earlier.playerFood = 61;
  h.WriteData("save", *SaveFile::ToJson(earlier));
  earlier.playerFood = 62;
  h.WriteData("save.bak", *SaveFile::ToJson(earlier));
  PlayerPrefs::SetString("isCompleteTutorial", "skipTutorial");
  const fs::path dir = h.dataDir(), save = h.DataFile("save");
  fs::permissions(dir, fs::perms::all);  // the folder stays writable: only the file is shut
  fs::permissions(save, ::geteuid() == 0 ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
  struct stat before {};
  ASSERT_EQ(::lstat(save.c_str(), &before), 0);
  const std::string bytes = ReadFile(save), backup = ReadFile(h.DataFile("save.bak"));

  const std::string seen = PlayAsAnotherUser(h);
  if (seen == "skip") GTEST_SKIP() << "reads of a shut file are not refused here";
  EXPECT_EQ(seen,
            "notice=无法读取存档（没有权限）\n"
            "continue=off\n"
            "scene=Main\n"
            "save tip=无法读取存档，未保存\n"
            "refused mark=shown\n"
            "load tip=无法读取存档（没有权限）\n");

  // The file is where it was, as it was: not renamed, not replaced, not deleted.
  struct stat after {};
  ASSERT_EQ(::lstat(save.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(ReadFile(save), bytes);
  EXPECT_EQ(ReadFile(h.DataFile("save.bak")), backup) << "nor the backup behind it";
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace fc
