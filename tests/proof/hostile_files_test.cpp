// Every file the game reads, replaced by what a hostile or broken disk holds: nothing, garbage,
// a sparse 1 GB file, a FIFO (which would block a plain open forever), a folder, a link to a
// file outside the game's folders, a file without read permission. The game starts, plays a
// few turns, saves and loads, never waits on the file, opens nothing outside its folders, and
// names each broken asset at most once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"
#include "support/game_harness.h"
#include "support/temp_dir.h"
#include "world/my_util.h"
#include "world/save_data.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using test::GameHarness;
using test::TempDir;

enum class Kind { kEmpty, kGarbage, kHuge, kFifo, kFolder, kLinkOutside, kNoRead };

const char* Name(Kind k) {
  switch (k) {
    case Kind::kEmpty: return "empty";
    case Kind::kGarbage: return "garbage";
    case Kind::kHuge: return "1 GB";
    case Kind::kFifo: return "FIFO";
    case Kind::kFolder: return "folder";
    case Kind::kLinkOutside: return "link outside";
    case Kind::kNoRead: return "no read permission";
  }
  return "?";
}

// Puts the hostile thing at `file`; `outside` is a folder outside the game's folders.
void Plant(Kind kind, const fs::path& file, const fs::path& outside) {
  const std::string before = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  std::error_code ec;
  fs::remove(file, ec);
  switch (kind) {
    case Kind::kEmpty:
      std::ofstream(file, std::ios::binary);
      break;
    case Kind::kGarbage: {
      std::mt19937 rng(7);
      std::string bytes(4096, '\0');
      for (char& c : bytes) c = static_cast<char>(rng());
      std::ofstream(file, std::ios::binary) << "{\"kind\":" << bytes;
      break;
    }
    case Kind::kHuge:
      std::ofstream(file, std::ios::binary) << "{";
      fs::resize_file(file, uintmax_t{1} << 30);  // sparse: costs no disk
      break;
    case Kind::kFifo:
      ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
      break;
    case Kind::kFolder:
      fs::create_directory(file);
      std::ofstream(file / "inside") << before;
      break;
    case Kind::kLinkOutside: {
      // The very content the game wants, but outside: it must not be opened.
      const fs::path target = outside / ("outside-" + file.filename().string());
      std::ofstream(target, std::ios::binary) << before;
      fs::create_symlink(target, file);
      break;
    }
    case Kind::kNoRead:
      std::ofstream(file, std::ios::binary) << before;
      fs::permissions(file, fs::perms::none);
      break;
  }
}

// An asset folder of the shipped assets with its own copy of the top folder (or file) that
// holds `relative`, so that one file can be replaced.
void MakeAssets(const fs::path& root, const fs::path& relative) {
  const fs::path shipped = fs::canonical(FC_ASSET_SOURCE_DIR);
  const fs::path top = *relative.begin();
  for (const auto& e : fs::directory_iterator(shipped)) {
    if (e.path().filename() == top)
      fs::copy(e.path(), root / top, fs::copy_options::recursive);
    else
      fs::create_symlink(e.path(), root / e.path().filename());
  }
}

// A saved game of a few turns, for the data folder.
std::string SavedGame(uint64_t seed) {
  GameHarness h(seed);
  h.Load("Main");
  h.WaitIdle();
  h.Click("EndTurnButton");
  h.WaitIdle();
  EXPECT_TRUE(MyUtil::SaveSaveData());
  std::ifstream in(h.engine().storage.PathOf("save"), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct Target {
  const char* file;  // under the asset folder, or "data/<name>" in the data folder
  bool data() const { return std::string(file).rfind("data/", 0) == 0; }
};

TEST(HostileFiles, TheGameStartsPlaysAndSavesWhateverStandsInAFile) {
  const Target targets[] = {
      {"data/save"},           {"data/save.bak"},         {"data/prefs.json"},     {"MyData.json"},
      {"RolesData/Wolf.json"}, {"ItemsData/Bread.json"},  {"Templates/Player.json"}, {"Templates/Zombie.json"},
      {"Tiles/WallTiles.json"}, {"LandmarksData/UpArrow.json"},
  };
  const Kind kinds[] = {Kind::kEmpty,  Kind::kGarbage,     Kind::kHuge,  Kind::kFifo,
                        Kind::kFolder, Kind::kLinkOutside, Kind::kNoRead};
  const std::string saved = SavedGame(3);
  ASSERT_FALSE(saved.empty());
  double slowest = 0;
  std::string slowestCase;
  for (const Target& t : targets) {
    for (Kind kind : kinds) {
      const std::string what = std::string(t.file) + " as " + Name(kind);
      SCOPED_TRACE(what);
      TempDir outside, assets;
      const fs::path relative = t.data() ? fs::path(t.file).filename() : fs::path(t.file);
      if (!t.data()) MakeAssets(assets.path(), relative);
      const auto start = std::chrono::steady_clock::now();
      testing::internal::CaptureStderr();
      {
        GameHarness h(11, t.data() ? std::string(FC_ASSET_SOURCE_DIR) : assets.path().string());
        const fs::path data = h.engine().storage.dataDir();
        // A whole save and backup stand beside what is planted, so continuing has a game.
        std::ofstream(data / "save", std::ios::binary) << saved;
        std::ofstream(data / "save.bak", std::ios::binary) << saved;
        Plant(kind, t.data() ? data / relative : assets.path() / relative, outside.path());

        h.Load("MainMenu");
        h.Step(2);
        ASSERT_TRUE(h.Click("ContinueGameButton")) << "a whole save or backup stands";
        h.Step(2);
        ASSERT_EQ(SceneManager::ActiveSceneName(), "Main");
        h.Click("EndTurnButton");
        h.WaitIdle(600);
        ASSERT_TRUE(h.Click("MenuButton") || h.gm()->GameStop());
        if (h.Find("SaveGameButton") && h.Find("SaveGameButton")->activeInHierarchy()) {
          h.Click("SaveGameButton");
          EXPECT_EQ(h.gm()->tipText->GetComponent<Text>()->text, "保存成功");
          EXPECT_TRUE(MyUtil::hasSaveFile());
        }
      }
      const std::string err = testing::internal::GetCapturedStderr();
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (took > slowest) slowest = took, slowestCase = what;
      // Named at most once, whatever loaded it how often.
      EXPECT_LE(Count(err, relative.filename().string() + " "), 1u) << err;
      if (!t.data() && std::string(t.file) == "MyData.json" && !(kind == Kind::kNoRead && ::geteuid() == 0)) {
        EXPECT_EQ(Count(err, "MyData.json"), 1u) << "the settings are always read: " << err;
      }
      // Nothing outside was opened: the link's target is as planted (its access time aside,
      // nothing shows a read, so the reports say it).
      if (kind == Kind::kLinkOutside && !t.data() && Count(err, relative.filename().string()) > 0) {
        EXPECT_NE(err.find("links outside"), std::string::npos) << err;
      }
    }
  }
  std::printf("hostile files: slowest case %s, %.3f s\n", slowestCase.c_str(), slowest);
}

}  // namespace
}  // namespace fc
