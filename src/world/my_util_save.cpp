// MyUtil's save-file part: every file operation goes through the engine's storage, so writes
// are atomic (a crash mid-save leaves the old save whole) and reads are capped in size.
//
// Beside the save stands its backup "<save>.bak", always a file that loaded: a save renames
// the whole old file to it just before the new one takes the name. Loading takes the save,
// else the backup; a file at either name that does not load is moved aside as
// "<save>.damaged-<UTC time>" rather than overwritten by the next save. A file that cannot be
// read at all (permissions, an I/O error) may still be a whole game: it stays where it is, and
// nothing writes over it or deletes it.
//
// Another copy of the game may have changed the folder since this run last looked (the lock
// keeps copies of this game apart, not every program): before a write or a delete, a file that
// is no longer the one this run last loaded, wrote or deleted, and that loads, is left alone
// and the save refused, so no copy writes an older game over a newer one.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/stat.h>
#include <map>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/storage/storage.h"
#include "world/my_data.h"
#include "world/my_util.h"
#include "world/save_data.h"
#include "world/save_file.h"

namespace fc {

namespace {

using MyUtil::LoadOutcome;
using MyUtil::SaveOutcome;

// Damaged files kept per save, beside any that would still load; older ones go when a new
// one is moved aside.
constexpr size_t kDamagedKept = 3;

// The settings' save file name; settings that were set by hand with a name that is not a
// plain file name of its own fall back to "save", so the name is never used as a path.
std::string SaveFileName() {
  const std::string& name = MyData::Instance().SAVE_DATA_FILE_NAME;
  if (!Storage::IsPlainFileName(name) || name == PlayerPrefs::kFileName) return MyData().SAVE_DATA_FILE_NAME;
  return name;
}

std::string BackupName(const std::string& saveFileName) { return saveFileName + ".bak"; }

std::string DamagedPrefix(const std::string& saveFileName) { return saveFileName + ".damaged-"; }

// Files last known to load (written or read whole by this run), by path: a save over them
// needs not read them again to know they may become or stay the backup. Each engine is a
// run of its own: it knows only what it read and wrote itself.
struct KnownFiles {
  std::map<std::filesystem::path, Storage::Identity> files;
};
std::map<std::filesystem::path, Storage::Identity>& Known() { return Engine::Current().Local<KnownFiles>().files; }
void RememberWhole(Storage& storage, const std::string& fileName) {
  Known()[storage.PathOf(fileName)] = storage.IdentityOf(fileName);
}
bool KnownToLoad(Storage& storage, const std::string& fileName) {
  auto it = Known().find(storage.PathOf(fileName));
  return it != Known().end() && it->second.valid && it->second == storage.IdentityOf(fileName);
}

// The save and its backup as this run last left them (loaded, wrote or deleted), by the
// save's path; a save this run never touched has no entry, and any file there may be saved over.
struct Seen {
  Storage::Identity save, backup;  // not valid: no file stood there
};
struct SeenFilesOf {
  std::map<std::filesystem::path, Seen> files;
};
std::map<std::filesystem::path, Seen>& SeenFiles() { return Engine::Current().Local<SeenFilesOf>().files; }
void RememberSeen(Storage& storage, const std::string& saveFileName) {
  SeenFiles()[storage.PathOf(saveFileName)] = {storage.IdentityOf(saveFileName),
                                               storage.IdentityOf(BackupName(saveFileName))};
}

struct Last {
  SaveOutcome save = SaveOutcome::kSaved;
  LoadOutcome load = LoadOutcome::kNoSave;
  std::string movedAside;
  bool denied = false;
  bool backupNotice = false;
  std::string loadedFrom;  // the file the last load that found a game took
};
Last& Outcomes() { return Engine::Current().Local<Last>(); }

struct Read {
  FileRead kind = FileRead::kMissing;
  int error = 0;
  std::shared_ptr<SaveData> save;  // nullptr when nothing loadable stands there
};
Read ReadSave(Storage& storage, const std::string& fileName) {
  Read r;
  std::string text;
  r.kind = storage.Read(fileName, SaveFile::kMaxBytes, text, &r.error);
  if (r.kind == FileRead::kOk) r.save = SaveFile::FromJson(text);
  return r;
}

int64_t ModifiedNs(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Keeps the newest few moved-aside files of `base`. By their time on disk, not by their
// names: with the clock set back a new name sorts before older ones. The one just moved aside
// and any that `mayDelete` refuses (a save moved aside under other rules that would still
// load) stay.
void PruneDamaged(Storage& storage, const std::string& base, const std::string& justMoved,
                  const std::function<bool(const std::string&)>& mayDelete) {
  const std::string prefix = DamagedPrefix(base);
  struct Aside {
    int64_t modified;
    std::string name;
  };
  std::vector<Aside> prunable;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(storage.dataDir(), ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (n.compare(0, prefix.size(), prefix) != 0 || n == justMoved) continue;
    prunable.push_back({ModifiedNs(it->path()), std::move(n)});
  }
  if (prunable.size() + 1 <= kDamagedKept) return;
  std::sort(prunable.begin(), prunable.end(), [](const Aside& a, const Aside& b) {
    return a.modified != b.modified ? a.modified > b.modified : a.name > b.name;
  });
  size_t kept = 1;  // the one just moved aside
  for (const Aside& a : prunable) {
    if (kept < kDamagedKept) {
      ++kept;
      continue;
    }
    if (mayDelete(a.name)) storage.Remove(a.name);
  }
}

// A moved-aside save may go unless it loads after all or cannot be read: it might be a game.
bool NoGame(Storage& storage, const std::string& name) {
  const Read r = ReadSave(storage, name);
  return !r.save && r.kind != FileRead::kUnreadable;
}

std::string MoveAside(Storage& storage, const std::string& saveFileName, const std::string& fileName) {
  return MyUtil::MoveAsideDamaged(storage, saveFileName, fileName,
                                  [&storage](const std::string& name) { return NoGame(storage, name); });
}

// What a load finds at the save, else at its backup. Stops at a file that cannot be read: what
// it holds is unknown, so nothing behind it is taken in its place.
struct Found {
  LoadOutcome outcome = LoadOutcome::kNoSave;
  std::shared_ptr<SaveData> save;
  std::vector<std::string> damaged;  // present, read whole, and not a save
  int error = 0;
};
Found LoadUsable(const std::string& saveFileName) {
  Storage& storage = Engine::Current().storage;
  Found f;
  for (const std::string& name : {saveFileName, BackupName(saveFileName)}) {
    if (!storage.Present(name)) continue;
    Read r = ReadSave(storage, name);
    if (r.save) {
      RememberWhole(storage, name);
      f.save = std::move(r.save);
      f.outcome = name == saveFileName ? LoadOutcome::kLoaded : LoadOutcome::kFromBackup;
      return f;
    }
    if (r.kind == FileRead::kUnreadable) {
      f.outcome = LoadOutcome::kUnreadable;
      f.error = r.error;
      return f;
    }
    f.damaged.push_back(name);
  }
  if (!f.damaged.empty()) f.outcome = LoadOutcome::kDamaged;
  return f;
}

// Moves aside what the load found damaged, and notes what the screens may tell.
void Settle(const std::string& saveFileName, Found& f) {
  Storage& storage = Engine::Current().storage;
  Last& last = Outcomes();
  last.load = f.outcome;
  last.denied = f.outcome == LoadOutcome::kUnreadable && (f.error == EACCES || f.error == EPERM);
  last.movedAside.clear();
  for (const std::string& name : f.damaged) {
    const std::string aside = MoveAside(storage, saveFileName, name);
    if (last.movedAside.empty()) last.movedAside = aside;
  }
}

enum class Guard { kFree, kChanged, kUnreadable };

// Whether this run may write over (or delete) the file at `name`, last seen as `seen`.
Guard MayReplace(Storage& storage, const std::string& name, const Storage::Identity* seen) {
  if (!storage.Present(name)) return Guard::kFree;
  const Storage::Identity now = storage.IdentityOf(name);
  if (seen && now.valid && now == *seen) return Guard::kFree;
  if (!seen && KnownToLoad(storage, name)) return Guard::kFree;
  const Read r = ReadSave(storage, name);
  if (r.kind == FileRead::kUnreadable) return Guard::kUnreadable;
  // Changed (or new) but no game: it is moved aside, not written over.
  if (!r.save) return Guard::kFree;
  RememberWhole(storage, name);
  return seen ? Guard::kChanged : Guard::kFree;
}

// The save and its backup may both be replaced; else why not.
Guard MayReplaceBoth(Storage& storage, const std::string& saveFileName) {
  auto it = SeenFiles().find(storage.PathOf(saveFileName));
  const Seen* seen = it == SeenFiles().end() ? nullptr : &it->second;
  Guard worst = Guard::kFree;
  for (const auto& [name, identity] : {std::pair{saveFileName, seen ? &seen->save : nullptr},
                                       std::pair{BackupName(saveFileName), seen ? &seen->backup : nullptr}}) {
    const Guard g = MayReplace(storage, name, identity);
    if (g == Guard::kUnreadable) return g;
    if (g == Guard::kChanged) worst = g;
  }
  return worst;
}

SaveOutcome Refusal(Guard g) {
  return g == Guard::kUnreadable ? SaveOutcome::kUnreadable : SaveOutcome::kChangedElsewhere;
}

}  // namespace

std::string MyUtil::MoveAsideDamaged(Storage& storage, const std::string& base, const std::string& fileName,
                                     const std::function<bool(const std::string&)>& mayDelete) {
  // Fixed-width UTC stamps to the microsecond, for a reader; pruning goes by the files' times.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm utc{};
  gmtime_r(&now.tv_sec, &utc);
  char day[32], stamp[64];
  std::strftime(day, sizeof day, "%Y%m%dT%H%M%S", &utc);
  std::snprintf(stamp, sizeof stamp, "%s.%06dZ", day, static_cast<int>(now.tv_nsec / 1000 % 1000000));
  const std::string prefix = DamagedPrefix(base);
  std::string target = prefix + stamp;
  for (int n = 1; storage.Present(target) && n < 1000; ++n) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%03d", n);
    target = prefix + stamp + suffix;
  }
  if (storage.Present(target) || !storage.Rename(fileName, target)) return "";
  PruneDamaged(storage, base, target, mayDelete);
  return target;
}

std::string MyUtil::BackupFileName(const std::string& saveFileName) { return BackupName(saveFileName); }

std::string MyUtil::TakeLoadedFileName() { return std::exchange(Outcomes().loadedFrom, std::string()); }

bool MyUtil::SaveByJson(const std::string& saveFileName, const SaveData& data) {
  SaveOutcome& outcome = Outcomes().save;
  outcome = SaveOutcome::kFailed;
  // A save the game would refuse to load is no save: better keep the old one.
  if (!SaveFile::WhyUnplayable(data).empty()) return false;
  std::optional<std::string> text = SaveFile::ToJson(data);
  if (!text) return false;
  if (!Storage::IsPlainFileName(saveFileName)) return false;
  Storage& storage = Engine::Current().storage;
  if (const Guard g = MayReplaceBoth(storage, saveFileName); g != Guard::kFree) {
    outcome = Refusal(g);
    return false;
  }
  auto loads = [&](const std::string& name) {
    if (KnownToLoad(storage, name)) return true;
    if (!ReadSave(storage, name).save) return false;
    RememberWhole(storage, name);
    return true;
  };
  // Neither file is ever written over unless it loaded: what does not is moved aside.
  const std::string backup = BackupName(saveFileName);
  const bool oldLoads = storage.Present(saveFileName) && loads(saveFileName);
  if (storage.Present(saveFileName) && !oldLoads) MoveAside(storage, saveFileName, saveFileName);
  if (oldLoads && storage.Present(backup) && !loads(backup)) MoveAside(storage, saveFileName, backup);
  if (!storage.WriteAtomicKeeping(saveFileName, backup, oldLoads, *text)) return false;
  if (oldLoads) Known()[storage.PathOf(backup)] = Known()[storage.PathOf(saveFileName)];
  RememberWhole(storage, saveFileName);
  RememberSeen(storage, saveFileName);
  outcome = SaveOutcome::kSaved;
  return true;
}

template <>
std::shared_ptr<SaveData> MyUtil::LoadFromJson<SaveData>(const std::string& saveFileName) {
  return ReadSave(Engine::Current().storage, saveFileName).save;
}

void MyUtil::DeleteSaveFile(const std::string& saveFileName) {
  // The backup goes with it, or a won or abandoned game would come back; but not a game
  // another copy saved since, nor a file that cannot be read.
  Storage& storage = Engine::Current().storage;
  if (!Storage::IsPlainFileName(saveFileName)) return;
  if (const Guard g = MayReplaceBoth(storage, saveFileName); g != Guard::kFree) {
    Outcomes().save = Refusal(g);
    return;
  }
  storage.Remove(saveFileName);
  storage.Remove(BackupName(saveFileName));
  RememberSeen(storage, saveFileName);
  Outcomes().save = SaveOutcome::kSaved;
}

void MyUtil::DeletePlayerDataSaveFile(const std::string& fileName) { DeleteSaveFile(fileName); }

bool MyUtil::SaveSaveData() { return SaveByJson(SaveFileName(), SaveData::Instance()); }

bool MyUtil::LoadSaveData() {
  const std::string name = SaveFileName();
  Found f = LoadUsable(name);
  Settle(name, f);
  if (!f.save) return false;
  RememberSeen(Engine::Current().storage, name);
  Outcomes().backupNotice = f.outcome == LoadOutcome::kFromBackup;
  Outcomes().loadedFrom = f.outcome == LoadOutcome::kFromBackup ? BackupName(name) : name;
  SaveData::SetInstance(std::move(f.save));
  return true;
}

bool MyUtil::hasSaveFile() {
  const std::string name = SaveFileName();
  return KnownToLoad(Engine::Current().storage, name) || LoadUsable(name).save != nullptr;
}

LoadOutcome MyUtil::CheckSaveFile() {
  const std::string name = SaveFileName();
  Found f = LoadUsable(name);
  // Only when nothing loads is anything moved now; a damaged save before a whole backup is
  // moved by the load that takes the backup.
  if (f.save) f.damaged.clear();
  Settle(name, f);
  return Outcomes().load;
}

SaveOutcome MyUtil::LastSaveOutcome() { return Outcomes().save; }
LoadOutcome MyUtil::LastLoadOutcome() { return Outcomes().load; }
std::string MyUtil::MovedAsideName() { return Outcomes().movedAside; }
bool MyUtil::UnreadableForPermission() { return Outcomes().denied; }

bool MyUtil::TakeBackupUsedNotice() {
  const bool notice = Outcomes().backupNotice;
  Outcomes().backupNotice = false;
  return notice;
}

}  // namespace fc
