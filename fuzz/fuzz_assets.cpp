// Any bytes as a designer file: the settings (MyData), the six definition kinds, an object
// template and a tile are all loaded from the one file Fuzz/Input.json of an asset root that
// also holds the shipped assets, so links to real templates, sprites and tiles resolve. A load gives a
// usable asset or nothing, never a crash: what loads is then used as the game uses it
// (a record made from the definition places its object or tile, a template is copied into
// the scene, a tile picks its picture on a tile map) and cleared away again.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "fuzz_support.h"
#include "mapgen/connecting_tiles.h"
#include "platform/engine.h"
#include "platform/resources/resources.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/scene/scene.h"
#include "platform/tilemap/tilemap.h"
#include "world/create_asset_menu_floor.h"
#include "world/create_asset_menu_item.h"
#include "world/create_asset_menu_landmark.h"
#include "world/create_asset_menu_role.h"
#include "world/create_asset_menu_wall.h"
#include "world/create_asset_menu_weather.h"
#include "world/my_data.h"
#include "world/records.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolder = "Fuzz";
constexpr const char* kName = "Input";
constexpr const char* kPath = "Fuzz/Input";

Engine* g_engine = nullptr;
fs::path g_file;
GameObject* g_holder = nullptr;
Tilemap* g_tilemap = nullptr;

// Makes a record of the fuzzed definition (looked up in the folder "Fuzz") with its Init,
// then removes what it placed.
template <class R, class Init>
void UseRecord(Init init) {
  R record;
  record.path = kFolder;
  if ((record.*init)(kName, Vec3(1, 2, 0), &g_holder->transform)) record.Destroy();
}

void UseTile(const TileBase& tile) {
  for (int x = -1; x <= 1; ++x) g_tilemap->SetTile({x, 0, 0}, &tile);
  for (int x = -2; x <= 2; ++x)
    for (int y = -1; y <= 1; ++y) (void)tile.GetTileData({x, y, 0}, *g_tilemap);
  g_tilemap->ClearAllTiles();
}

}  // namespace
}  // namespace fc

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace fc;
  // The shipped assets beside the folder of the input: folders linked in (they are only
  // read), files copied (a file linked outside the asset folder is refused).
  const fs::path root = fuzz::MakeTempDir("farcorner-fuzz-assets");
  const fs::path shipped = fs::canonical(FC_ASSET_SOURCE_DIR);
  for (const auto& e : fs::directory_iterator(shipped)) {
    if (e.is_directory())
      fs::create_symlink(e.path(), root / e.path().filename());
    else
      fs::copy_file(e.path(), root / e.path().filename());
  }
  fs::create_directories(root / kFolder);
  g_file = root / kFolder / (std::string(kName) + ".json");
  g_engine = new Engine(EngineConfig{root, fuzz::MakeTempDir("farcorner-fuzz-data"), 1});
  RegisterConnectingTiles();
  g_engine->scenes.Register("Fuzz", [](Scene& s) {
    g_holder = s.CreateGameObject("Map");
    GameObject* walls = s.CreateGameObject("MainMapWall");
    g_tilemap = walls->AddComponent<Tilemap>();
  });
  g_engine->scenes.LoadNow("Fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace fc;
  {
    std::ofstream out(g_file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  }
  Resources& res = g_engine->resources;
  res.ClearCache();

  if (auto settings = Resources::Load<MyData>(kPath))
    FC_FUZZ_REQUIRE(settings->Validate().empty(), "settings that cannot run the game were accepted");

  UseRecord<Floor>(static_cast<Floor* (Floor::*)(const std::string&, Vec3, Transform*)>(&Floor::InitFloor));
  UseRecord<Item>(static_cast<Item* (Item::*)(const std::string&, Vec3, Transform*)>(&Item::InitItem));
  UseRecord<Landmark>(
      static_cast<Landmark* (Landmark::*)(const std::string&, Vec3, Transform*)>(&Landmark::InitLandmark));
  UseRecord<Role>(static_cast<Role* (Role::*)(const std::string&, Vec3, Transform*)>(&Role::InitRole));
  UseRecord<Weather>(static_cast<Weather* (Weather::*)(const std::string&, Vec3, Transform*)>(&Weather::InitWeather));
  {
    Wall wall;
    wall.path = kFolder;
    if (wall.InitWall(kName, Vec3Int{0, 0, 0}, g_tilemap)) wall.Destroy();
    g_tilemap->ClearAllTiles();
  }

  if (auto tpl = Resources::Load<GameObjectTemplate>(kPath)) {
    Scene& scene = *g_engine->scenes.active();
    GameObject* copy = scene.Instantiate(*tpl, Vec3(0, 0, 0), &g_holder->transform);
    if (copy) scene.Destroy(copy);
  }
  if (auto tile = Resources::Load<TileBase>(kPath)) UseTile(*tile);

  g_engine->scenes.active()->FlushDestroyed();
  return 0;
}
