#pragma once
#include <memory>
#include <string>

namespace fc {

class SaveData;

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

template <>
std::shared_ptr<SaveData> LoadFromJson<SaveData>(const std::string& saveFileName);

}  // namespace MyUtil

}  // namespace fc
