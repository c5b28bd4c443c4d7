// MyUtil's save-file part: every file operation goes through the engine's storage, so writes
// are atomic (a crash mid-save leaves the old save whole) and reads are capped in size.
//
// Beside the save stands its backup "<save>.bak", always a file that loaded: a save renames
// the whole old file to it just before the new one takes the name. Loading takes the save,
// else the backup; a file at either name that does not load is moved aside as
// "<save>.damaged-<UTC time>" rather than overwritten by the next save.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

#include "platform/engine.h"
#include "platform/storage/storage.h"
#include "world/my_data.h"
#include "world/my_util.h"
#include "world/save_data.h"
#include "world/save_file.h"

namespace fc {

namespace {

// Damaged files kept per save; older ones go when a new one is moved aside.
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
// needs not read them again to know they may become or stay the backup.
std::map<std::filesystem::path, Storage::Identity>& Known() {
  static std::map<std::filesystem::path, Storage::Identity> known;
  return known;
}
void RememberWhole(Storage& storage, const std::string& fileName) {
  Known()[storage.PathOf(fileName)] = storage.IdentityOf(fileName);
}
bool KnownToLoad(Storage& storage, const std::string& fileName) {
  auto it = Known().find(storage.PathOf(fileName));
  return it != Known().end() && it->second.valid && it->second == storage.IdentityOf(fileName);
}

// The save in the file, or nullptr when nothing loadable stands there.
std::shared_ptr<SaveData> ReadSave(Storage& storage, const std::string& fileName) {
  std::string text;
  if (storage.Read(fileName, SaveFile::kMaxBytes, text) != FileRead::kOk) return nullptr;
  return SaveFile::FromJson(text);
}

// Renames a file that does not load out of the way, keeping the newest few of its kind.
void MoveAside(Storage& storage, const std::string& saveFileName, const std::string& fileName) {
  // Fixed-width UTC stamps to the microsecond sort as times.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm utc{};
  gmtime_r(&now.tv_sec, &utc);
  char day[32], stamp[64];
  std::strftime(day, sizeof day, "%Y%m%dT%H%M%S", &utc);
  std::snprintf(stamp, sizeof stamp, "%s.%06dZ", day, static_cast<int>(now.tv_nsec / 1000 % 1000000));
  const std::string prefix = DamagedPrefix(saveFileName);
  std::string target = prefix + stamp;
  for (int n = 1; storage.Present(target) && n < 1000; ++n) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%03d", n);
    target = prefix + stamp + suffix;
  }
  if (storage.Present(target) || !storage.Rename(fileName, target)) return;

  std::vector<std::string> damaged;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(storage.dataDir(), ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (n.compare(0, prefix.size(), prefix) == 0) damaged.push_back(std::move(n));
  }
  if (damaged.size() <= kDamagedKept) return;
  // The stamps sort as times; "-nnn" suffixes after their stamp.
  std::sort(damaged.begin(), damaged.end());
  for (size_t i = 0; i + kDamagedKept < damaged.size(); ++i) storage.Remove(damaged[i]);
}

// The save, else its backup; with moveAside, each one found that does not load is moved aside.
std::shared_ptr<SaveData> LoadUsable(const std::string& saveFileName, bool moveAside) {
  Storage& storage = Engine::Current().storage;
  for (const std::string& name : {saveFileName, BackupName(saveFileName)}) {
    if (!storage.Present(name)) continue;
    if (auto save = ReadSave(storage, name)) {
      RememberWhole(storage, name);
      return save;
    }
    if (moveAside) MoveAside(storage, saveFileName, name);
  }
  return nullptr;
}

}  // namespace

bool MyUtil::SaveByJson(const std::string& saveFileName, const SaveData& data) {
  // A save the game would refuse to load is no save: better keep the old one.
  if (!SaveFile::WhyUnplayable(data).empty()) return false;
  std::optional<std::string> text = SaveFile::ToJson(data);
  if (!text) return false;
  Storage& storage = Engine::Current().storage;
  auto loads = [&](const std::string& name) {
    if (KnownToLoad(storage, name)) return true;
    if (!ReadSave(storage, name)) return false;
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
  return true;
}

template <>
std::shared_ptr<SaveData> MyUtil::LoadFromJson<SaveData>(const std::string& saveFileName) {
  return ReadSave(Engine::Current().storage, saveFileName);
}

void MyUtil::DeleteSaveFile(const std::string& saveFileName) {
  // The backup goes with it, or a won or abandoned game would come back.
  Storage& storage = Engine::Current().storage;
  storage.Remove(saveFileName);
  if (Storage::IsPlainFileName(saveFileName)) storage.Remove(BackupName(saveFileName));
}

void MyUtil::DeletePlayerDataSaveFile(const std::string& fileName) { DeleteSaveFile(fileName); }

bool MyUtil::SaveSaveData() { return SaveByJson(SaveFileName(), SaveData::Instance()); }

bool MyUtil::LoadSaveData() {
  std::shared_ptr<SaveData> save = LoadUsable(SaveFileName(), true);
  if (!save) return false;
  SaveData::SetInstance(std::move(save));
  return true;
}

bool MyUtil::hasSaveFile() {
  const std::string name = SaveFileName();
  return KnownToLoad(Engine::Current().storage, name) || LoadUsable(name, false) != nullptr;
}

}  // namespace fc
