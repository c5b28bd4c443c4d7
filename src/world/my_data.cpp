#include "world/my_data.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/engine.h"
#include "platform/resources/resources.h"
#include "platform/storage/storage.h"
#include "world/json_fields.h"
#include "world/save_file.h"

namespace fc {

namespace {

std::shared_ptr<const MyData>& Held() {
  static std::shared_ptr<const MyData> held;
  return held;
}

// Bounds that keep every derived product (cells of a map, marker positions) far inside int.
// A new map of this many cells a side builds in milliseconds.
constexpr int kMaxMapSide = 63;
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

namespace {

// Bounds that keep every sum of the game inside int (stats are 0 to 100, so a spend, a
// recovery or a blow up to kMaxAmount only ever meets small numbers) and every new map quick
// to build (a map of kMaxMapSide cells a side takes milliseconds).
constexpr int kMaxAmount = 1000000;
constexpr int kMaxMapSideRange = 64;
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

struct IntField {
  const char* name;
  int MyData::*member;
  int lo, hi;
};

struct FloatField {
  const char* name;
  float MyData::*member;
  float lo, hi;
  bool above;  // lo itself is not allowed
  bool whole;
};

constexpr IntField kInts[] = {
    {"actionSpend", &MyData::actionSpend, 0, kMaxAmount},
    {"actionRecovery", &MyData::actionRecovery, 0, kMaxAmount},
    {"foodSpend", &MyData::foodSpend, 0, kMaxAmount},
    {"nextMapSpend", &MyData::nextMapSpend, 0, kMaxAmount},
    // Read by nothing: any int.
    {"initialHP", &MyData::initialHP, kIntMin, kIntMax},
    {"initialFood", &MyData::initialFood, kIntMin, kIntMax},
    {"initialAction", &MyData::initialAction, kIntMin, kIntMax},
    {"initialLevelDifficulty", &MyData::initialLevelDifficulty, kIntMin, kIntMax},
    // A building and the side arrows need three columns.
    {"mainMapCols", &MyData::mainMapCols, 3, kMaxMapSide},
    {"mainMapRows", &MyData::mainMapRows, 1, kMaxMapSideRange},
    {"mainMapYOffset", &MyData::mainMapYOffset, -kMaxMapSideRange, kMaxMapSideRange},
    // 0 draws one rectangle, as 1 does.
    {"maxBuildingSquareCount", &MyData::maxBuildingSquareCount, 0, kMaxMapSideRange},
    {"enemyAttack", &MyData::enemyAttack, 0, kMaxAmount},
    // One blow per point, half a second apart: a turn must end.
    {"enemyMaxAction", &MyData::enemyMaxAction, 0, 1000},
    {"enemyMaxHP", &MyData::enemyMaxHP, 1, kMaxAmount},
    {"mapSizeX", &MyData::mapSizeX, 1, kMaxWorldSide},
    {"mapSizeY", &MyData::mapSizeY, 1, kMaxWorldSide},
    {"nowPosX", &MyData::nowPosX, -kMaxAmount, kMaxAmount},
    {"nowPosY", &MyData::nowPosY, -kMaxAmount, kMaxAmount},
};

constexpr FloatField kFloats[] = {
    {"minBuildingRatio", &MyData::minBuildingRatio, 0, 1, false, false},
    {"maxCountDoorRatio", &MyData::maxCountDoorRatio, 0, 1, false, false},
    {"maxCountWindowRatio", &MyData::maxCountWindowRatio, 0, 1, false, false},
    {"playerSpeed", &MyData::playerSpeed, 0, 10000, true, false},
    {"playerAttackAnimationTime", &MyData::playerAttackAnimationTime, 0, 1.0e6f, false, true},
    {"playerAttack", &MyData::playerAttack, 0, static_cast<float>(kMaxAmount), false, false},
    {"enemySpeed", &MyData::enemySpeed, 0, 10000, true, false},
};

std::string Range(int lo, int hi) { return std::to_string(lo) + " to " + std::to_string(hi); }

// The fault of one field's value on its own, or empty.
std::string IntFault(const IntField& f, int v) {
  if (v < f.lo || v > f.hi) return "must be " + Range(f.lo, f.hi);
  // The right arrow and the exit stand on column cols / 2, a floor column only when odd.
  if (f.member == &MyData::mainMapCols && v % 2 == 0) return "must be odd";
  return {};
}

std::string FloatFault(const FloatField& f, float v) {
  if (!(v >= f.lo && v <= f.hi) || (f.above && v == f.lo)) {
    // As a stream prints a float: six significant digits.
    char range[64];
    std::snprintf(range, sizeof range, "%g to %g", static_cast<double>(f.lo), static_cast<double>(f.hi));
    return std::string("must be ") + (f.above ? "above " : "") + range;
  }
  if (f.whole && std::trunc(v) != v) return "must be a whole number";
  return {};
}

std::string NameFault(const std::string& name) {
  if (!Storage::IsPlainFileName(name) || name == PlayerPrefs::kFileName) return "is not a plain file name of its own";
  return {};
}

// The faults of rows and offset together: the buildings need room above row 0, and the exit
// (row mainMapRows / 2) and a new game's start (row 0) must both be rows of the map.
std::string RowsFault(const MyData& d) {
  if (d.mainMapYOffset + d.mainMapRows / 2 < 3) return "mainMapYOffset + mainMapRows / 2 must be at least 3";
  const int lowestRow = d.mainMapYOffset - d.mainMapRows / 2;
  const int highestRow = lowestRow + d.mainMapRows - 1;
  if (d.mainMapRows / 2 < lowestRow || d.mainMapRows / 2 > highestRow || 0 < lowestRow || 0 > highestRow)
    return "the exit row (mainMapRows / 2) and the start row 0 must both be rows of the map";
  return {};
}

// The fault of the world's and the maps' sizes together: a whole world's save, every map
// visited, must stay within what the game reads back, or a long game would end in a save
// that does not load.
std::string SizeFault(const MyData& d) {
  const uint64_t largest = SaveFile::LargestText(d);
  if (largest <= SaveFile::kMaxBytes) return {};
  const auto mib = [](uint64_t bytes) { return std::to_string((bytes + (uint64_t{1} << 20) - 1) >> 20); };
  return "a world of " + std::to_string(d.mapSizeX) + " x " + std::to_string(d.mapSizeY) + " maps of " +
         std::to_string(d.mainMapCols) + " x " + std::to_string(d.mainMapRows) + " cells can need a save of " +
         mib(largest) + " MiB, more than the " + mib(SaveFile::kMaxBytes) + " MiB the game reads";
}

// Whole numbers for ints: 10 and 10.0 alike (designers' tools write either).
bool WholeInt(const nlohmann::json& v, int& out) {
  if (JsonToInt32(v, out)) return true;
  if (!v.is_number_float()) return false;
  const double d = v.get<double>();
  if (!(d >= kIntMin && d <= kIntMax) || std::trunc(d) != d) return false;
  out = static_cast<int>(d);
  return true;
}

}  // namespace

std::vector<std::string> MyData::ReadFields(const nlohmann::json& j, MyData& out) {
  std::vector<std::string> faults;
  if (!j.is_object()) return {"MyData is not a JSON object"};
  const MyData defaults;
  auto member = [&](const char* key) -> const nlohmann::json* {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
  };
  if (const nlohmann::json* v = member("SAVE_DATA_FILE_NAME")) {
    std::string why = v->is_string() ? NameFault(v->get<std::string>()) : "is not a string";
    if (why.empty())
      out.SAVE_DATA_FILE_NAME = v->get<std::string>();
    else
      faults.push_back(std::string("SAVE_DATA_FILE_NAME: ") + why);
  }
  for (const IntField& f : kInts) {
    const nlohmann::json* v = member(f.name);
    if (!v) continue;
    int value = 0;
    std::string why = WholeInt(*v, value) ? IntFault(f, value) : "is not a whole number of 32 bits";
    if (why.empty())
      out.*f.member = value;
    else
      faults.push_back(std::string(f.name) + ": " + why);
  }
  for (const FloatField& f : kFloats) {
    const nlohmann::json* v = member(f.name);
    if (!v) continue;
    float value = 0;
    std::string why = JsonToFloat(*v, value) ? FloatFault(f, value) : "is not a finite number";
    if (why.empty())
      out.*f.member = value;
    else
      faults.push_back(std::string(f.name) + ": " + why);
  }
  // Fields that only fail together: the offset goes back first, then the rows.
  if (std::string why = RowsFault(out); !why.empty()) {
    faults.push_back("mainMapYOffset: " + why);
    out.mainMapYOffset = defaults.mainMapYOffset;
    if (std::string again = RowsFault(out); !again.empty()) {
      faults.push_back("mainMapRows: " + again);
      out.mainMapRows = defaults.mainMapRows;
    }
  }
  // The world's size goes back first, then the map's: with both at their defaults it fits.
  if (std::string why = SizeFault(out); !why.empty()) {
    faults.push_back("mapSizeX, mapSizeY: " + why);
    out.mapSizeX = defaults.mapSizeX;
    out.mapSizeY = defaults.mapSizeY;
    if (std::string again = SizeFault(out); !again.empty()) {
      faults.push_back("mainMapCols, mainMapRows, mainMapYOffset: " + again);
      out.mainMapCols = defaults.mainMapCols;
      out.mainMapRows = defaults.mainMapRows;
      out.mainMapYOffset = defaults.mainMapYOffset;
    }
  }
  return faults;
}

std::string MyData::ReadJson(const nlohmann::json& j, MyData& out) {
  std::string all;
  for (const std::string& f : ReadFields(j, out)) all += (all.empty() ? "" : "; ") + f;
  return all;
}

std::string MyData::Validate() const {
  if (std::string why = NameFault(SAVE_DATA_FILE_NAME); !why.empty())
    return "SAVE_DATA_FILE_NAME \"" + SAVE_DATA_FILE_NAME + "\" " + why;
  for (const IntField& f : kInts)
    if (std::string why = IntFault(f, this->*f.member); !why.empty()) return std::string(f.name) + " " + why;
  for (const FloatField& f : kFloats)
    if (std::string why = FloatFault(f, this->*f.member); !why.empty()) return std::string(f.name) + " " + why;
  if (std::string why = RowsFault(*this); !why.empty()) return why;
  return SizeFault(*this);
}

std::shared_ptr<MyData> MyData::LoadAsset(Resources& res, const std::string& path) {
  auto j = res.ReadJson(path);
  if (!j || !j->is_object()) return nullptr;
  auto kind = j->find("kind");
  if (kind == j->end() || *kind != "MyData") return nullptr;  // another kind of asset
  auto data = std::make_shared<MyData>();
  // One bad value costs that field only: the default stands in for it, the rest is used.
  const std::string why = ReadJson(*j, *data);
  if (!why.empty())
    res.ReportOnce(path, "farcorner: settings " + res.FilePath(path, ".json").string() +
                             ": values refused, their defaults used: " + why);
  return data;
}

}  // namespace fc
