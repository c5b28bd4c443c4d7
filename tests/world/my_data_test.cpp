/*
 * Tests how the settings record is found, checked and kept. Instance() loads the MyData asset on
 * first use, falls back to defaults for an absent or unreadable asset and for single bad fields,
 * and holds the result until ResetInstance or SetInstance. Tests write MyData.json into a WorldEnv
 * folder, trigger the load and compare the whole record through Fields, so a change in an
 * unrelated field also fails. Where messages matter, stderr is captured before the first
 * Instance() call, since the load is what reports. A reload from a changed file needs the resource
 * cache cleared as well as the record reset.
 */
#include "world/my_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/resources/resources.h"
#include "world/save_data.h"
#include "world_env.h"

namespace fc {
namespace {

using test::WorldEnv;

// Every field, in declaration order, as text, so that two records compare in one line and a
// failure names the field.
std::vector<std::string> Fields(const MyData& d) {
  // Shortest text that reads back as this very float, so near misses of 0.3f show.
  // The precision is widened until it does: not every standard library has float to_chars.
  // Whole numbers keep all their digits ("20", not "2e+01").
  auto f = [](float v) {
    char buf[64];
    // The digits are worked out in double, which holds every float exactly.
    const double d = v;
    int digits = 1;
    // Tries 1 to 8 significant digits and stops at the first text that reads back as v: 0.3f stops
    // at one digit, 34.5 at three. When none does, digits ends at 9, which is enough to identify
    // any float.
    for (; digits < 9; ++digits) {
      std::snprintf(buf, sizeof buf, "%.*g", digits, d);
      if (std::strtof(buf, nullptr) == v) break;
    }
    // Counts the digits before the decimal point: for 20, log10 is about 1.3, its floor is 1, and
    // the count is 2. Values below 1 in size, zero included, get 0, which also keeps log10 away
    // from zero.
    const int whole = std::fabs(d) >= 1 ? static_cast<int>(std::floor(std::log10(std::fabs(d)))) + 1 : 0;
    // The larger of the two counts is used, up to 17. For 20 one digit already reads back, as
    // "2e+01", but the count of 2 gives "20"; for 34.5 the three digits needed win over the two
    // before the point.
    std::snprintf(buf, sizeof buf, "%.*g", std::clamp(whole, digits, 17), d);
    return std::string(buf);
  };
  // A field missing from this list is not compared by the tests that use Fields, so a new setting
  // needs a line here and one in the expected defaults below.
  return {"SAVE_DATA_FILE_NAME=" + d.SAVE_DATA_FILE_NAME,
          "actionSpend=" + std::to_string(d.actionSpend),
          "actionRecovery=" + std::to_string(d.actionRecovery),
          "foodSpend=" + std::to_string(d.foodSpend),
          "nextMapSpend=" + std::to_string(d.nextMapSpend),
          "initialHP=" + std::to_string(d.initialHP),
          "initialFood=" + std::to_string(d.initialFood),
          "initialAction=" + std::to_string(d.initialAction),
          "initialLevelDifficulty=" + std::to_string(d.initialLevelDifficulty),
          "mainMapCols=" + std::to_string(d.mainMapCols),
          "mainMapRows=" + std::to_string(d.mainMapRows),
          "mainMapYOffset=" + std::to_string(d.mainMapYOffset),
          "maxBuildingSquareCount=" + std::to_string(d.maxBuildingSquareCount),
          "minBuildingRatio=" + f(d.minBuildingRatio),
          "maxCountDoorRatio=" + f(d.maxCountDoorRatio),
          "maxCountWindowRatio=" + f(d.maxCountWindowRatio),
          "playerSpeed=" + f(d.playerSpeed),
          "playerAttackAnimationTime=" + f(d.playerAttackAnimationTime),
          "playerAttack=" + f(d.playerAttack),
          "enemyAttack=" + std::to_string(d.enemyAttack),
          "enemySpeed=" + f(d.enemySpeed),
          "enemyMaxAction=" + std::to_string(d.enemyMaxAction),
          "enemyMaxHP=" + std::to_string(d.enemyMaxHP),
          "mapSizeX=" + std::to_string(d.mapSizeX),
          "mapSizeY=" + std::to_string(d.mapSizeY),
          "nowPosX=" + std::to_string(d.nowPosX),
          "nowPosY=" + std::to_string(d.nowPosY)};
}

TEST(MyDataDefaults, HoldEveryRulesValueWithTheNearestFloats) {
  const MyData d;
  EXPECT_EQ(Fields(d), (std::vector<std::string>{"SAVE_DATA_FILE_NAME=save",
                                                 "actionSpend=10",
                                                 "actionRecovery=50",
                                                 "foodSpend=5",
                                                 "nextMapSpend=50",
                                                 "initialHP=100",
                                                 "initialFood=100",
                                                 "initialAction=100",
                                                 "initialLevelDifficulty=1",
                                                 "mainMapCols=7",
                                                 "mainMapRows=10",
                                                 "mainMapYOffset=1",
                                                 "maxBuildingSquareCount=3",
                                                 "minBuildingRatio=0.3",
                                                 "maxCountDoorRatio=0.1",
                                                 "maxCountWindowRatio=0.1",
                                                 "playerSpeed=4",
                                                 "playerAttackAnimationTime=20",
                                                 "playerAttack=34",
                                                 "enemyAttack=10",
                                                 "enemySpeed=2",
                                                 "enemyMaxAction=3",
                                                 "enemyMaxHP=100",
                                                 "mapSizeX=7",
                                                 "mapSizeY=10",
                                                 "nowPosX=-390",
                                                 "nowPosY=-485"}));
  // The single-precision values nearest to 0.3 and 0.1, not near misses.
  EXPECT_EQ(d.minBuildingRatio, 0.3f);
  EXPECT_EQ(d.maxCountDoorRatio, 0.1f);
  EXPECT_EQ(d.maxCountWindowRatio, 0.1f);
  // An empty text means that Validate has no complaint, so the defaults pass the same check that a
  // loaded asset can fail.
  EXPECT_EQ(d.Validate(), "");
}

TEST(MyDataInstance, WithoutAnAssetGivesTheDefaultsAndTheSameRecordEveryTime) {
  WorldEnv env("");  // an asset folder of its own, empty
  const MyData& a = MyData::Instance();
  EXPECT_EQ(Fields(a), Fields(MyData()));
  // Equal addresses show that the fallback defaults are held too, and not made anew on each call.
  EXPECT_EQ(&a, &MyData::Instance());
}

TEST(MyDataInstance, TheShippedAssetHoldsTheDefaults) {
  WorldEnv env;
  // Without this check a missing file would go unnoticed, because Instance() would give the
  // defaults and the comparison below would still pass.
  ASSERT_NE(Resources::Load<MyData>("MyData"), nullptr) << "assets/MyData.json must load";
  EXPECT_EQ(Fields(MyData::Instance()), Fields(MyData()));
}

TEST(MyDataInstance, ADesignerAssetOverridesAndMissingMembersKeepTheirDefaults) {
  WorldEnv env(test::kWorldFixtures / "settings");
  const MyData& d = MyData::Instance();
  EXPECT_EQ(d.SAVE_DATA_FILE_NAME, "slot1");
  EXPECT_EQ(d.actionSpend, 7);
  EXPECT_EQ(d.mainMapCols, 9);
  EXPECT_EQ(d.mainMapRows, 12);
  // 0.25 and 5.5 are exact in binary, so comparing these floats for equality does not depend on
  // rounding.
  EXPECT_EQ(d.minBuildingRatio, 0.25f);
  EXPECT_EQ(d.playerSpeed, 5.5f);
  EXPECT_EQ(d.mapSizeX, 3);
  EXPECT_EQ(d.nowPosY, -500);
  EXPECT_EQ(d.actionRecovery, 50) << "not in the asset: default";
  EXPECT_EQ(d.enemyMaxHP, 100);
  EXPECT_EQ(&d, &MyData::Instance());

  // The asset's initial values are not what a new world save starts from.
  EXPECT_EQ(d.initialHP, 10);
  EXPECT_EQ(d.initialLevelDifficulty, 9);
  // The asset sets initialHP to 10 and initialLevelDifficulty to 9, yet a new save still has 100
  // and 1, so changing those settings does not change how a new world starts.
  const SaveData& s = SaveData::Instance();
  EXPECT_EQ(s.playerHp, 100);
  EXPECT_EQ(s.playerFood, 100);
  EXPECT_EQ(s.playerAction, 100);
  EXPECT_EQ(s.nowLevelDifficulty, 1);
}

TEST(MyDataInstance, IsLoadedOnceUntilReset) {
  WorldEnv env("");
  auto write = [&](const std::string& text) { env.WriteAsset("MyData.json", text); };
  write(R"({"kind":"MyData","foodSpend":8})");
  EXPECT_EQ(MyData::Instance().foodSpend, 8);
  write(R"({"kind":"MyData","foodSpend":9})");
  // Without this, the old value could come from the resource cache; with the cache empty, reading
  // 8 again shows that the settings record itself is held.
  env.engine().resources.ClearCache();
  EXPECT_EQ(MyData::Instance().foodSpend, 8) << "the held record stays for the run";
  // Drops the held record, so the next use loads the file again and sees 9. References taken from
  // Instance() earlier should not be used past this point.
  MyData::ResetInstance();
  EXPECT_EQ(MyData::Instance().foodSpend, 9);

  // A record set by hand is handed out as it is: the address is the same, and no asset takes its
  // place.
  auto custom = std::make_shared<MyData>();
  custom->foodSpend = 1;
  MyData::SetInstance(custom);
  EXPECT_EQ(&MyData::Instance(), custom.get());
}

TEST(MyDataInstance, AnAssetOfAnotherKindIsNotTheSettingsAndIsNotReported) {
  WorldEnv env("");
  // The asset is well formed but of another kind, so its foodSpend of 8 must not be taken: the
  // default 5 stands, and stderr stays empty, unlike for a bad field.
  env.WriteAsset("MyData.json", R"({"kind":"Floor","foodSpend":8})");
  testing::internal::CaptureStderr();
  EXPECT_EQ(MyData::Instance().foodSpend, 5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(MyDataInstance, WithoutAnEngineGivesDefaultsAndHoldsNothing) {
  // Clears a record left by an earlier test, which would otherwise be returned in place of the
  // defaults.
  MyData::ResetInstance();
  EXPECT_EQ(Fields(MyData::Instance()), Fields(MyData()));
  WorldEnv env(test::kWorldFixtures / "settings");
  EXPECT_EQ(MyData::Instance().SAVE_DATA_FILE_NAME, "slot1") << "the engine's asset, once there is one";
}

// One value the game cannot run with costs that field only: it takes its default, every other
// value of the asset is used, and the field is named once on stderr.
struct Refusal {
  const char* members;  // spliced into {"kind":"MyData","nextMapSpend":40, ...}
  const char* named;    // expected in the message
  // Applied to the expected record after the defaults; null when nextMapSpend is the only asset
  // value that stands.
  void (*kept)(MyData&) = nullptr;  // the asset's other values that stand
};

class MyDataRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(MyDataRefusal, TakesTheDefaultForThatFieldOnly) {
  WorldEnv env("");
  // nextMapSpend is 40 here and 50 by default, so each case also shows that the rest of the asset
  // is used and not thrown away with the bad field.
  env.WriteAsset("MyData.json", R"({"kind":"MyData","nextMapSpend":40,)" + std::string(GetParam().members) + "}");
  testing::internal::CaptureStderr();
  (void)MyData::Instance();
  MyData::ResetInstance();  // a second load reports nothing new
  (void)MyData::Instance();
  const std::string err = testing::internal::GetCapturedStderr();
  // The expected record is built up the way the load should work: defaults first, then the good
  // nextMapSpend, then any other values the case says are kept. The refused field stays at its
  // default.
  MyData expected;
  expected.nextMapSpend = 40;
  if (GetParam().kept) GetParam().kept(expected);
  EXPECT_EQ(Fields(MyData::Instance()), Fields(expected));
  EXPECT_NE(err.find("MyData.json"), std::string::npos) << err;
  EXPECT_NE(err.find(GetParam().named), std::string::npos) << err;
  // The first and last places where the file name occurs are the same, so it was printed once over
  // both loads. A case with several faults must therefore also fit them into one message.
  EXPECT_EQ(err.find("MyData.json"), err.rfind("MyData.json")) << "reported once: " << err;
  // Leaves neither the record nor the cached asset behind for the next case, which writes its own
  // MyData.json.
  MyData::ResetInstance();
  env.engine().resources.ClearCache();
}

// Some rows turn on arithmetic. 4294967296 is 2^32, too large for a 32-bit int, and 1e300 is
// beyond a float. The middle row is mainMapYOffset + mainMapRows / 2: rows 4 with offset 0 give 2,
// as do the default 10 rows with offset -3, and both are refused, while the defaults give 1 + 5 =
// 6. For the save size, 25 x 25 cells over 100 x 10 maps are 625000 cells and too many; with the
// default 7 x 10 maps they are 43750, so the map's size is kept.
INSTANTIATE_TEST_SUITE_P(
    BadValues, MyDataRefusal,
    testing::Values(
        Refusal{R"("actionSpend":"10")", "actionSpend"}, Refusal{R"("actionSpend":10.5)", "actionSpend"},
        Refusal{R"("actionSpend":4294967296)", "actionSpend"}, Refusal{R"("playerSpeed":"fast")", "playerSpeed"},
        Refusal{R"("playerSpeed":1e300)", "playerSpeed"}, Refusal{R"("playerSpeed":0)", "playerSpeed"},
        Refusal{R"("enemySpeed":-2)", "enemySpeed"}, Refusal{R"("SAVE_DATA_FILE_NAME":7)", "SAVE_DATA_FILE_NAME"},
        Refusal{R"("SAVE_DATA_FILE_NAME":"")", "SAVE_DATA_FILE_NAME"},
        Refusal{R"("SAVE_DATA_FILE_NAME":"../save")", "SAVE_DATA_FILE_NAME"},
        Refusal{R"("SAVE_DATA_FILE_NAME":"saves/one")", "SAVE_DATA_FILE_NAME"},
        Refusal{R"("SAVE_DATA_FILE_NAME":"..")", "SAVE_DATA_FILE_NAME"},
        Refusal{R"("SAVE_DATA_FILE_NAME":"prefs.json")", "SAVE_DATA_FILE_NAME"},
        Refusal{R"("mainMapCols":2)", "mainMapCols"}, Refusal{R"("mainMapCols":8)", "mainMapCols"},
        Refusal{R"("mainMapCols":-7)", "mainMapCols"}, Refusal{R"("mainMapRows":0)", "mainMapRows"},
        Refusal{R"("mainMapRows":4,"mainMapYOffset":0)", "mainMapYOffset + mainMapRows / 2",
                [](MyData& d) { d.mainMapRows = 4; }},
        Refusal{R"("mainMapYOffset":-3)", "mainMapYOffset + mainMapRows / 2"},
        Refusal{R"("mainMapYOffset":7)", "exit row"},
        // Rows that fit no offset at all go back too.
        Refusal{R"("mainMapRows":1,"mainMapYOffset":0)", "mainMapRows"}, Refusal{R"("mapSizeX":0)", "mapSizeX"},
        Refusal{R"("mapSizeY":-1)", "mapSizeY"}, Refusal{R"("minBuildingRatio":1.5)", "minBuildingRatio"},
        Refusal{R"("maxCountDoorRatio":-0.1)", "maxCountDoorRatio"},
        Refusal{R"("playerAttackAnimationTime":-1)", "playerAttackAnimationTime"},
        Refusal{R"("playerAttackAnimationTime":20.5)", "playerAttackAnimationTime"},
        Refusal{R"("enemyMaxHP":0)", "enemyMaxHP"}, Refusal{R"("foodSpend":-5)", "foodSpend"},
        // Values whose sums overflow, or whose maps take seconds to build.
        Refusal{R"("actionRecovery":2147483647)", "actionRecovery"},
        Refusal{R"("maxBuildingSquareCount":2147483647)", "maxBuildingSquareCount"},
        Refusal{R"("playerAttack":2147483648)", "playerAttack"}, Refusal{R"("enemyMaxHP":2147483647)", "enemyMaxHP"},
        Refusal{R"("enemyAttack":2147483647)", "enemyAttack"},
        Refusal{R"("enemyMaxAction":2147483647)", "enemyMaxAction"},
        Refusal{R"("nowPosX":2147483647)", "nowPosX"}, Refusal{R"("mapSizeX":2147483647)", "mapSizeX"},
        Refusal{R"("mainMapCols":255,"mainMapRows":256)", "mainMapCols", [](MyData& d) { d.mainMapRows = 10; }},
        // A world whose whole save could pass what the game reads back: the world's size goes
        // back first, and the map's too when even the default world is too large for it.
        Refusal{R"("mapSizeX":1024,"mapSizeY":1024)", "mapSizeX, mapSizeY: a world of 1024 x 1024 maps"},
        Refusal{R"("mainMapCols":25,"mainMapRows":25,"mapSizeX":100)", "can need a save of",
                [](MyData& d) { d.mainMapCols = 25, d.mainMapRows = 25; }},
        Refusal{R"("mainMapCols":63,"mainMapRows":64)", "mainMapCols, mainMapRows, mainMapYOffset"},
        Refusal{R"("mainMapCols":63,"mainMapRows":64,"mainMapYOffset":32,"mapSizeX":3,"mapSizeY":3)",
                "mainMapCols, mainMapRows, mainMapYOffset"},
        // Several faults: each field alone, the good ones kept.
        Refusal{R"("mainMapCols":8,"foodSpend":7,"playerSpeed":-1,"enemyMaxHP":50)", "playerSpeed",
                [](MyData& d) { d.foodSpend = 7, d.enemyMaxHP = 50; }}));

// Values the game can use are taken as they are.
TEST(MyDataFields, UsableValuesAreTaken) {
  // Sits close to the refused cases: 10.0 is whole and so accepted for an int where 10.5 is not,
  // zero buildings are allowed, and a map of 63 by 64 cells passes here in a world of 1 x 13 maps
  // although it is refused with the default world size.
  WorldEnv env("");
  env.WriteAsset("MyData.json",
                 R"({"kind":"MyData","maxBuildingSquareCount":0,"actionSpend":10.0,"mainMapCols":63,"mainMapRows":64,)"
                 R"("enemyMaxHP":1000000,"playerAttack":34.5,"mapSizeX":1,"mapSizeY":13})");
  testing::internal::CaptureStderr();
  const MyData& d = MyData::Instance();
  // Silence matters as much as the values: a usable asset must not produce a message.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(d.maxBuildingSquareCount, 0);
  EXPECT_EQ(d.actionSpend, 10);
  EXPECT_EQ(d.mainMapCols, 63);
  EXPECT_EQ(d.mainMapRows, 64);
  EXPECT_EQ(d.enemyMaxHP, 1000000);
  EXPECT_EQ(d.playerAttack, 34.5f);
  EXPECT_EQ(d.mapSizeX, 1);
  EXPECT_EQ(d.mapSizeY, 13);
  // Checks the loaded record as a whole, since some limits concern several fields together, such
  // as the map size and the world size.
  EXPECT_EQ(d.Validate(), "");
}

TEST(MyDataRefusalReport, IsGivenOnceAndAMalformedFileGivesTheDefaultsToo) {
  WorldEnv env("");
  // The text breaks off after the colon, so the parser fails and no field can be saved from it;
  // even the ones before the break count for nothing.
  env.WriteAsset("MyData.json", R"({"kind":"MyData","mainMapCols":)");
  testing::internal::CaptureStderr();
  EXPECT_EQ(Fields(MyData::Instance()), Fields(MyData()));
  // Forces a second attempt, which must give the defaults again without repeating the message. The
  // resource cache is left alone between the two.
  MyData::ResetInstance();
  EXPECT_EQ(Fields(MyData::Instance()), Fields(MyData()));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("not valid JSON"), std::string::npos) << err;
  EXPECT_EQ(err.find("not valid JSON"), err.rfind("not valid JSON")) << "reported once: " << err;
}

}  // namespace
}  // namespace fc
