// Files crafted against the game's arithmetic and its loops (tests/fixtures/world/crafted, and
// lists too long to keep as files): each loads as nothing, or plays, through the real menu.
// Built with the sanitizers, a wrap of a signed int here fails the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"
#include "support/game_harness.h"
#include "support/temp_dir.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "world/my_util.h"
#include "world/role.h"
#include "world/save_data.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using test::GameHarness;

const fs::path kCrafted = fs::path(FC_TEST_FIXTURE_DIR) / "world" / "crafted";

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A save of one map holding `n` copies of `record` in `list`.
std::string Crowded(const std::string& list, const std::string& record, int n) {
  std::string items;
  for (int i = 0; i < n; ++i) items += (i ? "," : "") + record;
  return R"({"mainMapDatas":[{"roles":[{"path":"RolesData","position":{"x":0,"y":0,"z":0},"name":"Player",)"
         R"("tag":"Player","hp":100}],")" +
         list + R"(":[)" + items + "]}]}";
}

Button* Continue(GameHarness& h) { return h.Find("ContinueGameButton")->GetComponent<Button>(); }

TEST(CraftedFiles, SavesTheGameCouldNotHaveWrittenLoadAsNothing) {
  struct Case {
    std::string what, text;
  };
  std::vector<Case> cases;
  for (const char* name : {"wall_at_int_max.save", "wall_at_int_min.save", "difficulty_int_max.save",
                           "player_far_away.save", "player_half_cell.save", "player_unknown_name.save",
                           "arrow_off_the_world.save", "stats_beyond.save"})
    cases.push_back({name, ReadFile(kCrafted / name)});
  // Short records keep the files small; their number is what counts.
  cases.push_back({"20,000 enemies", Crowded("roles", R"({"tag":"Enemy","hp":100})", 20000)});
  cases.push_back({"100,000 items", Crowded("items", "{}", 100000)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.text.empty());
    GameHarness h(2);
    std::ofstream(h.engine().storage.PathOf("save"), std::ios::binary) << c.text;
    h.Load("MainMenu");
    EXPECT_FALSE(Continue(h)->interactable) << "as with no save";
    // A new game plays over it.
    h.Load("Main");
    ASSERT_TRUE(h.Click("EndTurnButton"));
    EXPECT_TRUE(h.WaitIdle());
  }
}

TEST(CraftedFiles, AnEnemyWithoutHpInASaveIsNotBroughtBack) {
  GameHarness h(2);
  std::ofstream(h.engine().storage.PathOf("save")) << ReadFile(kCrafted / "enemy_hp_int_min.save");
  h.Load("MainMenu");
  ASSERT_TRUE(h.Click("ContinueGameButton"));
  h.Step(2);
  ASSERT_EQ(SceneManager::ActiveSceneName(), "Main");
  const MainMapData& map = *SaveData::Instance().GetMainMapDataByXY(0, 0);
  for (const auto& r : map.roles) EXPECT_GT(r->hp, 0) << r->name;
  EXPECT_EQ(h.Find("Enemy1"), nullptr) << "no corpse blocks (1, 1)";
  ASSERT_TRUE(h.Click("EndTurnButton"));
  EXPECT_TRUE(h.WaitIdle());
}

TEST(CraftedFiles, SettingsWhoseSumsOverflowKeepTheirOtherValues) {
  test::ShippedAssetsWith assets("MyData.json", ReadFile(kCrafted / "MyData_action_recovery_int_max.json"));
  GameHarness h(2, assets.path().string());
  testing::internal::CaptureStderr();
  h.Load("Main");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("actionRecovery"), std::string::npos) << err;
  EXPECT_EQ(MyData::Instance().actionRecovery, 50);
  EXPECT_EQ(MyData::Instance().foodSpend, 6);
  ASSERT_TRUE(h.WaitIdle());
  h.gm()->SetAction(70);
  ASSERT_TRUE(h.Click("EndTurnButton"));
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.gm()->Food(), 94);
  EXPECT_EQ(h.gm()->Action(), 100) << "70 + 50, held at 100";
}

}  // namespace
}  // namespace fc
