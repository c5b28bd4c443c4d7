// MyUtil's save-file part: every file operation goes through the engine's storage, so writes
// are atomic (a crash mid-save leaves the old save whole) and reads are capped in size.
#include "platform/engine.h"
#include "platform/storage/storage.h"
#include "world/my_data.h"
#include "world/my_util.h"
#include "world/save_data.h"
#include "world/save_file.h"

namespace fc {

namespace {

// The settings' save file name; settings that were set by hand with a name that is not a
// plain file name of its own fall back to "save", so the name is never used as a path.
std::string SaveFileName() {
  const std::string& name = MyData::Instance().SAVE_DATA_FILE_NAME;
  if (!Storage::IsPlainFileName(name) || name == PlayerPrefs::kFileName) return MyData().SAVE_DATA_FILE_NAME;
  return name;
}

}  // namespace

void MyUtil::SaveByJson(const std::string& saveFileName, const SaveData& data) {
  std::optional<std::string> text = SaveFile::ToJson(data);
  if (text) Engine::Current().storage.WriteAtomic(saveFileName, *text);  // failures are swallowed
}

template <>
std::shared_ptr<SaveData> MyUtil::LoadFromJson<SaveData>(const std::string& saveFileName) {
  std::optional<std::string> text = Engine::Current().storage.Read(saveFileName, SaveFile::kMaxBytes);
  if (!text) return nullptr;
  return SaveFile::FromJson(*text);
}

void MyUtil::DeleteSaveFile(const std::string& saveFileName) { Engine::Current().storage.Remove(saveFileName); }

void MyUtil::DeletePlayerDataSaveFile(const std::string& fileName) { DeleteSaveFile(fileName); }

void MyUtil::SaveSaveData() { SaveByJson(SaveFileName(), SaveData::Instance()); }

void MyUtil::LoadSaveData() { SaveData::SetInstance(LoadFromJson<SaveData>(SaveFileName())); }

bool MyUtil::hasSaveFile() { return Engine::Current().storage.Exists(SaveFileName()); }

}  // namespace fc
