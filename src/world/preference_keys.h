#pragma once
#include <string>

namespace fc {

// The one preference of the game: whether the tutorial was completed or declined. Only its
// presence is tested; the value tells which, for whoever looks at the store.
struct PreferenceKeys {
  static constexpr const char* isCompleteTutorial = "isCompleteTutorial";
  static constexpr const char* skipTutorial = "skipTutorial";
  static constexpr const char* completeTutorial = "completeTutorial";

  // Whether the tutorial was completed or declined.
  static bool HasTutorialKey();
  // The player declined the tutorial offered by a new game.
  static void SetTutorialSkipped();
  // The player finished the last step of the tutorial.
  static void SetTutorialCompleted();
  // Offers the tutorial again; nothing when the key is absent.
  static void ResetTutorial();
};

}  // namespace fc
