#include "world/my_data.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/resources/resources.h"
#include "platform/storage/storage.h"
#include "world/json_fields.h"

namespace fc {

namespace {

std::shared_ptr<const MyData>& Held() {
  static std::shared_ptr<const MyData> held;
  return held;
}

// Bounds that keep every derived product (cells of a map, marker positions) far inside int.
constexpr int kMaxMapSide = 256;
constexpr int kMaxWorldSide = 1024;

}  // namespace

const MyData& MyData::Instance() {
  std::shared_ptr<const MyData>& held = Held();
  if (held) [[likely]]
    return *held;
  if (!Engine::HasCurrent()) {
    static const MyData defaults;
    return defaults;
  }
  std::shared_ptr<const MyData> loaded = Resources::Load<MyData>("MyData");
  held = loaded ? loaded : std::make_shared<const MyData>();
  return *held;
}

void MyData::SetInstance(std::shared_ptr<const MyData> data) { Held() = std::move(data); }

std::string MyData::ReadJson(const nlohmann::json& j, MyData& out) {
  JsonFields f(j, "MyData");
  f.String("SAVE_DATA_FILE_NAME", out.SAVE_DATA_FILE_NAME)
      .Int("actionSpend", out.actionSpend)
      .Int("actionRecovery", out.actionRecovery)
      .Int("foodSpend", out.foodSpend)
      .Int("nextMapSpend", out.nextMapSpend)
      .Int("initialHP", out.initialHP)
      .Int("initialFood", out.initialFood)
      .Int("initialAction", out.initialAction)
      .Int("initialLevelDifficulty", out.initialLevelDifficulty)
      .Int("mainMapCols", out.mainMapCols)
      .Int("mainMapRows", out.mainMapRows)
      .Int("mainMapYOffset", out.mainMapYOffset)
      .Int("maxBuildingSquareCount", out.maxBuildingSquareCount)
      .Float("minBuildingRatio", out.minBuildingRatio)
      .Float("maxCountDoorRatio", out.maxCountDoorRatio)
      .Float("maxCountWindowRatio", out.maxCountWindowRatio)
      .Float("playerSpeed", out.playerSpeed)
      .Float("playerAttackAnimationTime", out.playerAttackAnimationTime)
      .Float("playerAttack", out.playerAttack)
      .Int("enemyAttack", out.enemyAttack)
      .Float("enemySpeed", out.enemySpeed)
      .Int("enemyMaxAction", out.enemyMaxAction)
      .Int("enemyMaxHP", out.enemyMaxHP)
      .Int("mapSizeX", out.mapSizeX)
      .Int("mapSizeY", out.mapSizeY)
      .Int("nowPosX", out.nowPosX)
      .Int("nowPosY", out.nowPosY);
  return f.error();
}

std::string MyData::Validate() const {
  if (!Storage::IsPlainFileName(SAVE_DATA_FILE_NAME) || SAVE_DATA_FILE_NAME == PlayerPrefs::kFileName)
    return "SAVE_DATA_FILE_NAME \"" + SAVE_DATA_FILE_NAME + "\" is not a plain file name of its own";
  if (mainMapCols < 3 || mainMapCols > kMaxMapSide)
    return "mainMapCols must be 3 to " + std::to_string(kMaxMapSide) + " (a building and side arrows need room)";
  if (mainMapRows < 1 || mainMapRows > kMaxMapSide) return "mainMapRows must be 1 to " + std::to_string(kMaxMapSide);
  if (mainMapYOffset < -kMaxMapSide || mainMapYOffset > kMaxMapSide)
    return "mainMapYOffset must lie within +-" + std::to_string(kMaxMapSide);
  if (mainMapYOffset + mainMapRows / 2 < 3) return "mainMapYOffset + mainMapRows / 2 must be at least 3 for buildings";
  // The right arrow and the exit stand on column mainMapCols / 2, which is a floor column only
  // when the count is odd.
  if (mainMapCols % 2 == 0) return "mainMapCols must be odd (the right arrow and the exit stand on column cols / 2)";
  // The exit stands on row mainMapRows / 2 and a new game starts on row 0: both must be floor rows.
  const int lowestRow = mainMapYOffset - mainMapRows / 2;
  const int highestRow = lowestRow + mainMapRows - 1;
  if (mainMapRows / 2 < lowestRow || mainMapRows / 2 > highestRow || 0 < lowestRow || 0 > highestRow)
    return "the exit row (mainMapRows / 2) and the start row 0 must both be rows of the map";
  if (mapSizeX < 1 || mapSizeX > kMaxWorldSide || mapSizeY < 1 || mapSizeY > kMaxWorldSide)
    return "mapSizeX and mapSizeY must be 1 to " + std::to_string(kMaxWorldSide);
  if (maxBuildingSquareCount < 1) return "maxBuildingSquareCount must be at least 1";
  for (float r : {minBuildingRatio, maxCountDoorRatio, maxCountWindowRatio})
    if (!(r >= 0.0f && r <= 1.0f)) return "minBuildingRatio, maxCountDoorRatio and maxCountWindowRatio must be 0 to 1";
  if (!(playerSpeed > 0.0f) || !(enemySpeed > 0.0f)) return "playerSpeed and enemySpeed must be positive";
  if (!(playerAttackAnimationTime >= 0.0f) || std::trunc(playerAttackAnimationTime) != playerAttackAnimationTime ||
      playerAttackAnimationTime > 1.0e6f)
    return "playerAttackAnimationTime must be a whole, non-negative number of frames";
  if (actionSpend < 0 || actionRecovery < 0 || foodSpend < 0 || nextMapSpend < 0)
    return "actionSpend, actionRecovery, foodSpend and nextMapSpend must not be negative";
  if (!(playerAttack >= 0.0f) || enemyAttack < 0) return "playerAttack and enemyAttack must not be negative";
  if (enemyMaxAction < 0 || enemyMaxHP < 1)
    return "enemyMaxAction must not be negative and enemyMaxHP must be positive";
  return {};
}

std::shared_ptr<MyData> MyData::LoadAsset(Resources& res, const std::string& path) {
  auto j = res.ReadJson(path);
  if (!j || !j->is_object()) return nullptr;
  auto kind = j->find("kind");
  if (kind == j->end() || *kind != "MyData") return nullptr;  // another kind of asset
  auto data = std::make_shared<MyData>();
  std::string why = ReadJson(*j, *data);
  if (why.empty()) why = data->Validate();
  if (!why.empty()) {
    res.ReportOnce(path,
                   "farcorner: settings " + res.FilePath(path, ".json").string() + " refused, defaults used: " + why);
    return nullptr;
  }
  return data;
}

}  // namespace fc
