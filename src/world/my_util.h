#pragma once
#include <functional>
#include <memory>
#include <string>

namespace fc {

class SaveData;
class Storage;

// The game's static toolkit: one MyUtil to its callers, a namespace whose parts each layer
// declares beside what it defines, so a layer sees only the parts at or below it:
//   save file and preferences  world/my_util.h           (world/my_util_save.cpp)
//   grid geometry and probes   grid/my_util_grid.h       (grid/my_util_grid.cpp)
//   panel buttons              frontend/my_util_panel.h  (frontend/my_util_panel.cpp)
//   the input switch           game/my_util_ui.h         (game/my_util_ui.cpp)
namespace MyUtil {

// Whether the file is whole on disk afterwards; on failure the old save is as it was.
bool SaveByJson(const std::string& saveFileName, const SaveData& data);
// Nothing when the file is missing, unreadable, empty, not JSON or of the wrong shape.
template <class T>
std::shared_ptr<T> LoadFromJson(const std::string& saveFileName);
void DeleteSaveFile(const std::string& saveFileName);
void DeletePlayerDataSaveFile(const std::string& fileName);
bool SaveSaveData();
// The save, else its backup, replaces the world save in memory; when neither loads, the
// world save is left as it was and the result is false.
bool LoadSaveData();
// Whether the save or its backup loads.
bool hasSaveFile();

// ---- what the save file operations found, for the screens to tell the player ----
enum class SaveOutcome {
  kSaved,
  kFailed,            // nothing whole reached the disk (full, read-only), or a save it would refuse
  kChangedElsewhere,  // the file on disk is not the one this run last loaded or wrote, and loads
  kUnreadable,        // a file it would replace cannot be read (permissions, I/O): never written over
};
enum class LoadOutcome {
  kNoSave,
  kLoaded,
  kFromBackup,   // the save did not load; its backup did
  kDamaged,      // neither loads; what stood there was moved aside (MovedAsideName)
  kUnreadable,   // the save (or backup) cannot be read for a reason other than its content
};
// The outcome of the last SaveByJson or DeleteSaveFile (a refused delete leaves the file).
SaveOutcome LastSaveOutcome();
// The outcome of the last LoadSaveData or CheckSaveFile.
LoadOutcome LastLoadOutcome();
// With kDamaged: the name the save (or, when only the backup stood there, the backup) now has.
std::string MovedAsideName();
// With kUnreadable: whether the system refused the read for want of permission (else an I/O
// error).
bool UnreadableForPermission();
// What continue would find, as LoadSaveData would leave the folder (moving aside what does
// not load) but without touching the world save in memory.
LoadOutcome CheckSaveFile();
// True once after a LoadSaveData that had to take the backup: the game screen says so.
bool TakeBackupUsedNotice();
// The file the last LoadSaveData that found a game took it from (the save or its backup),
// once: empty again until the next such load.
std::string TakeLoadedFileName();
// The backup a save keeps beside it.
std::string BackupFileName(const std::string& saveFileName);

// Renames `fileName`, which does not read, out of the way as "<base>.damaged-<UTC time>" and
// keeps the newest few such files of `base`; an older one goes only when `mayDelete` says it
// holds nothing worth keeping. The name it got, or "" when it stayed.
std::string MoveAsideDamaged(Storage& storage, const std::string& base, const std::string& fileName,
                             const std::function<bool(const std::string&)>& mayDelete);

template <>
std::shared_ptr<SaveData> LoadFromJson<SaveData>(const std::string& saveFileName);

}  // namespace MyUtil

}  // namespace fc
