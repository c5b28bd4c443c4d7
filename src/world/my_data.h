#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fc {

class Resources;

// The designer's tuning values, read-only at run time. Reach them through Instance(); the
// fields keep the order and defaults of the settings table.
class MyData {
 public:
  std::string SAVE_DATA_FILE_NAME = "save";
  int actionSpend = 10;
  int actionRecovery = 50;
  int foodSpend = 5;
  int nextMapSpend = 50;
  int initialHP = 100;
  int initialFood = 100;
  int initialAction = 100;
  int initialLevelDifficulty = 1;
  int mainMapCols = 7;
  int mainMapRows = 10;
  int mainMapYOffset = 1;
  int maxBuildingSquareCount = 3;
  float minBuildingRatio = 0.3f;
  float maxCountDoorRatio = 0.1f;
  float maxCountWindowRatio = 0.1f;
  float playerSpeed = 4.0f;
  float playerAttackAnimationTime = 20.0f;
  float playerAttack = 34.0f;
  int enemyAttack = 10;
  float enemySpeed = 2.0f;
  int enemyMaxAction = 3;
  int enemyMaxHP = 100;
  int mapSizeX = 7;
  int mapSizeY = 10;
  int nowPosX = -390;
  int nowPosY = -485;

  // The one settings record: the held one; else the data asset "MyData" (MyData.json at the
  // asset root), loaded once; else the defaults. The first call needs a running Engine to
  // find the asset; later calls only return the held record, so calling it per use is fine.
  // Without an Engine it gives the defaults and holds nothing.
  static const MyData& Instance();
  // Holds `data` as the settings (tests and tools); nullptr forgets the held record, so the
  // next Instance() loads the asset of the current Engine again.
  static void SetInstance(std::shared_ptr<const MyData> data);
  static void ResetInstance() { SetInstance(nullptr); }

  // Resource-store load of <path>.json with "kind": "MyData". Members that are missing keep
  // their defaults; so does each member of the wrong type or with a value the game cannot run
  // with (or one whose sums could overflow), and the others are used. The members refused
  // are named once on stderr.
  static std::shared_ptr<MyData> LoadAsset(Resources& res, const std::string& path);

  // Reads the members of a settings object over `out`, field by field: a member that is
  // sound is taken, any other leaves its field as it was. Fields that only fail together go
  // back to their defaults: the offset, then the rows; the world's size, then the map's,
  // when a whole world's save could pass what the game reads back (SaveFile::LargestText).
  // The faults, each naming its field (empty when all are sound). Ints may be written as
  // whole floats (10.0).
  static std::vector<std::string> ReadFields(const nlohmann::json& j, MyData& out);
  // The same faults joined into one line.
  static std::string ReadJson(const nlohmann::json& j, MyData& out);
  // Why these values cannot run the game (maps too small for buildings or too big to build
  // quickly, sizes not positive, amounts whose sums could overflow, a world whose save could
  // grow past what the game reads back, a save file name that is not a plain file name ...),
  // or empty when they can.
  std::string Validate() const;
};

}  // namespace fc
