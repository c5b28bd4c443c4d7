/*
 * Checks the tutorial choice as one stored value under a single key: absent at first, replaced by
 * a later choice, gone after a reset. The calls are static and take no folder, so each test sets
 * up its environment or engine before it touches the key, and reads the stored text back through
 * PlayerPrefs.
 */
#include "world/preference_keys.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/storage/storage.h"
#include "world_env.h"

namespace fc {
namespace {

TEST(TutorialKey, IsAbsentInAFreshDataFolderAndResettingItThenChangesNothing) {
  test::WorldEnv env;
  EXPECT_FALSE(PreferenceKeys::HasTutorialKey());
  PreferenceKeys::ResetTutorial();
  EXPECT_FALSE(PreferenceKeys::HasTutorialKey());
  EXPECT_FALSE(std::filesystem::exists(env.DataFile(PlayerPrefs::kFileName))) << "nothing was written";
}

TEST(TutorialKey, DecliningTwiceKeepsSkipTutorialAndCompletingOverwritesIt) {
  test::WorldEnv env;
  PreferenceKeys::SetTutorialSkipped();
  PreferenceKeys::SetTutorialSkipped();
  EXPECT_TRUE(PreferenceKeys::HasTutorialKey());
  EXPECT_EQ(PlayerPrefs::GetString("isCompleteTutorial"), "skipTutorial");
  PreferenceKeys::SetTutorialCompleted();
  EXPECT_EQ(PlayerPrefs::GetString("isCompleteTutorial"), "completeTutorial");
  PreferenceKeys::ResetTutorial();
  EXPECT_FALSE(PlayerPrefs::HasKey("isCompleteTutorial"));
}

TEST(TutorialKey, LastsAcrossRunsInTheDataFolderBesideTheSave) {
  test::TempDir data;
  {
    // The inner scope ends the first engine before a second opens the same folder, so the value
    // read below has to come from that folder.
    Engine e(EngineConfig{FC_ASSET_SOURCE_DIR, data.path(), 1});
    PreferenceKeys::SetTutorialSkipped();
  }
  Engine e(EngineConfig{FC_ASSET_SOURCE_DIR, data.path(), 1});
  EXPECT_TRUE(PreferenceKeys::HasTutorialKey());
  EXPECT_EQ(PlayerPrefs::GetString(PreferenceKeys::isCompleteTutorial), PreferenceKeys::skipTutorial);
}

}  // namespace
}  // namespace fc
