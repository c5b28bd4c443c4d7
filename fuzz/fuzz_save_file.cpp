// Any bytes as the save file or as its backup: the game's loader (MyUtil::LoadSaveData, which
// reads the save, else the backup, through the storage) either holds a world save whose lists
// are all present, with no null record, every map record inside the world and at most one
// per world cell, every record's resource path a plain one, every position finite; or it
// loads nothing. A save that does not load gives way to a whole backup. Whatever loads must
// also write back and read again as the very same save, and the game must be able to save it.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "fuzz_support.h"
#include "platform/engine.h"
#include "platform/resources/resources.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "world/my_util.h"
#include "world/records.h"
#include "world/save_data.h"
#include "world/save_file.h"

namespace fc {
namespace {

Engine* g_engine = nullptr;
std::filesystem::path g_saveFile, g_backupFile;
std::string g_wholeSave;

bool Finite(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool Finite(Vec3Int) { return true; }

template <class R>
void CheckList(const std::vector<std::shared_ptr<R>>& list) {
  for (const auto& r : list) {
    FC_FUZZ_REQUIRE(r, "a null record in a list");
    FC_FUZZ_REQUIRE(Finite(r->position));
    // The record's definition is looked up at path/name: never outside the asset root.
    FC_FUZZ_REQUIRE(r->name.empty() || Resources::IsSafePath(r->path + "/" + r->name), r->path + "/" + r->name);
  }
}

void CheckSound(const SaveData& s, int mapSizeX, int mapSizeY) {
  FC_FUZZ_REQUIRE(s.nowPositionInMapIntX >= 0 && s.nowPositionInMapIntX < mapSizeX);
  FC_FUZZ_REQUIRE(s.nowPositionInMapIntY >= 0 && s.nowPositionInMapIntY < mapSizeY);
  FC_FUZZ_REQUIRE(Finite(s.playerPosition));
  std::set<std::pair<int, int>> cells;
  for (const auto& m : s.mainMapDatas) {
    FC_FUZZ_REQUIRE(m, "a null map record");
    FC_FUZZ_REQUIRE(m->xInMap >= 0 && m->xInMap < mapSizeX && m->yInMap >= 0 && m->yInMap < mapSizeY);
    FC_FUZZ_REQUIRE(cells.insert({m->xInMap, m->yInMap}).second, "two map records of one world cell");
    CheckList(m->weathers);
    CheckList(m->floors);
    CheckList(m->walls);
    CheckList(m->roles);
    CheckList(m->landmarks);
    CheckList(m->items);
  }
}

}  // namespace
}  // namespace fc

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace fc;
  const auto data = fuzz::MakeTempDir("farcorner-fuzz-save");
  g_engine = new Engine(EngineConfig{FC_ASSET_SOURCE_DIR, data, 1});
  g_saveFile = g_engine->storage.PathOf(MyData::Instance().SAVE_DATA_FILE_NAME);
  g_backupFile = g_engine->storage.PathOf(MyData::Instance().SAVE_DATA_FILE_NAME + ".bak");
  g_wholeSave = SaveFile::ToJson(SaveData()).value();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace fc;
  const MyData& d = MyData::Instance();
  if (size == 0) return 0;
  // The first byte says where the rest goes: the save alone, the backup alone, the backup
  // behind a damaged save, or the save in front of a whole backup.
  const int mode = bytes[0] % 4;
  const std::string input(reinterpret_cast<const char*>(bytes + 1), size - 1);
  auto put = [](const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  };
  std::error_code ec;
  std::filesystem::remove(g_saveFile, ec);
  std::filesystem::remove(g_backupFile, ec);
  switch (mode) {
    case 0: put(g_saveFile, input); break;
    case 1: put(g_backupFile, input); break;
    case 2: put(g_saveFile, "{\"playerHp\":"), put(g_backupFile, input); break;
    default: put(g_saveFile, input), put(g_backupFile, g_wholeSave); break;
  }
  SaveData::SetInstance(nullptr);
  const bool loadedAny = MyUtil::LoadSaveData();
  std::shared_ptr<SaveData> loaded = SaveData::HeldInstance();
  FC_FUZZ_REQUIRE(loadedAny == (loaded != nullptr), "the load's answer and the world save disagree");
  if (mode == 3) FC_FUZZ_REQUIRE(loaded, "a whole backup behind a damaged save did not load");
  if (!loaded) return 0;  // loads as nothing; the game makes a new world save

  CheckSound(*loaded, d.mapSizeX, d.mapSizeY);
  // Written back and read again, the save is the same: the text is a fixed point.
  std::optional<std::string> once = SaveFile::ToJson(*loaded);
  FC_FUZZ_REQUIRE(once.has_value(), "a loaded save cannot be written");
  std::shared_ptr<SaveData> again = SaveFile::FromJson(*once, d.mapSizeX, d.mapSizeY);
  FC_FUZZ_REQUIRE(again, "a written save does not load");
  std::optional<std::string> twice = SaveFile::ToJson(*again);
  FC_FUZZ_REQUIRE(twice && *twice == *once, "a written save loads as another");
  // What loads, the game can save; the file it leaves loads as the same save.
  FC_FUZZ_REQUIRE(MyUtil::SaveSaveData(), "a loaded save cannot be saved");
  SaveData::SetInstance(nullptr);
  FC_FUZZ_REQUIRE(MyUtil::LoadSaveData(), "a save just made does not load");
  FC_FUZZ_REQUIRE(SaveFile::ToJson(SaveData::Instance()) == once, "a save just made loads as another");
  SaveData::SetInstance(nullptr);
  return 0;
}
