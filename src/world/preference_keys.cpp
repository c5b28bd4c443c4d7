/*
 * Keeps the tutorial's outcome under one preference key, so skipping and completing overwrite each
 * other and both count as present until a reset.
 */
#include "world/preference_keys.h"

#include "platform/storage/storage.h"

namespace fc {

bool PreferenceKeys::HasTutorialKey() { return PlayerPrefs::HasKey(isCompleteTutorial); }
void PreferenceKeys::SetTutorialSkipped() { PlayerPrefs::SetString(isCompleteTutorial, skipTutorial); }
void PreferenceKeys::SetTutorialCompleted() { PlayerPrefs::SetString(isCompleteTutorial, completeTutorial); }
void PreferenceKeys::ResetTutorial() { PlayerPrefs::DeleteKey(isCompleteTutorial); }

}  // namespace fc
