/*
 * Checks that a world save survives the trip from memory to JSON text to disk and back, and that
 * damaged or impossible saves are turned away. The text tests build a SaveData from record
 * builders, pass it through SaveFile::ToJson and SaveFile::FromJson, and compare both ends with
 * the ExpectSame helpers. A table of bad texts pairs each refusal with part of its stated reason.
 * The file tests go through MyUtil inside a WorldEnv and watch the save, its backup and the files
 * moved aside. They share the in-memory save behind SaveData::Instance, so they change or drop it
 * before a load to prove that the values came from disk. The last test carries a loaded save on
 * into a new scene.
 */
#include "world/save_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <functional>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/scene/game_object.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "world/my_util.h"
#include "world/save_data.h"
#include "support/record_builders.h"
#include "world_env.h"

namespace fc {
namespace {

using test::Rec;
using test::RoleRec;
using test::WorldEnv;

// The exact bytes a default SaveData writes: floats carry ".0", integers do not, and the two game
// counts are absent because they are 0. Other tests use it as a known good save that they cut, pad
// or append to, so a change of layout has to be made here as well.
const char* kNewSave =
    R"({"nowLevelDifficulty":1,"playerPosition":{"x":0.0,"y":0.0,"z":0.0},"nowPositionInMapIntX":0,)"
    R"("nowPositionInMapIntY":0,"playerHp":100,"playerFood":100,"playerAction":100,"mainMapDatas":[]})";

// A world save after two maps, with values at the edges of what the game can write: cells
// in the corners of the grid, a weather in the row above it, -0 as a cell, stats at 0.
SaveData TwoMapSave() {
  SaveData s;
  s.nowLevelDifficulty = 2;
  // The world cell (1, 0) set below has to match the map that holds the Player role, which is b
  // with xInMap 1. The reader refuses a player standing on a map other than the one in play.
  s.playerPosition = Vec3(-3, 0, 0);
  s.nowPositionInMapIntX = 1;
  s.nowPositionInMapIntY = 0;
  s.playerHp = 63;
  s.playerFood = 0;
  s.playerAction = 0;
  auto a = std::make_shared<MainMapData>();
  // The grid runs to y 5, but a weather may stand one row higher, so y 6 is the highest value that
  // still loads. A wall at y 6 or a weather at y 7 is refused.
  a->AddWeather(Rec<Weather>("Sunny", Vec3(1, 6, 0), 1));
  a->AddWeather(Rec<Weather>("Rain", Vec3(3, 6, 0), 3));
  // Gives x -3, -2, -1 and 0 along the bottom row, y -4.
  for (int i = 0; i < 4; ++i) a->AddFloor(Rec<Floor>("Floor", Vec3(static_cast<float>(i - 3), -4, 0), 1));
  a->AddWall(Rec<Wall>("WallTiles", Vec3Int(-2, 3, 0), 1));
  // The smallest int32 as an ID shows that an ID needs to fit the type but has no narrower range,
  // unlike hp or a position.
  a->AddWall(Rec<Wall>("DoorTiles", Vec3Int(3, -4, 0), std::numeric_limits<int32_t>::min()));
  a->AddRole(RoleRec("Zombie", "Enemy", Vec3(2, 2, 0), 2, 32));
  // An arrow on the border must lead to a map that exists. Map a is at world cell (0, 0), so right
  // and up have a neighbour, while a left or down arrow on its border would be refused.
  a->AddLandmark(Rec<Landmark>("RightArrow", Vec3(3, 0, 0), 5));
  a->AddLandmark(Rec<Landmark>("UpArrow", Vec3(0, 5, 0), 2));
  a->AddItem(Rec<Item>("Medkit", Vec3(-1, 4, 0), 3));
  auto b = std::make_shared<MainMapData>();
  b->xInMap = 1;
  b->AddRole(RoleRec("Player", "Player", Vec3(-3, 0, 0), 1, 100));
  b->AddRole(RoleRec("Wolf", "Enemy", Vec3(0, -2, 0), 3, 60));
  // Two limits in one record: -0 equals 0 under ==, so a lost sign shows only in a bitwise
  // comparison, and kMaxRoleHp is accepted while an hp of int32's maximum is refused.
  b->AddRole(RoleRec("Zombie", "Enemy", Vec3(-0.0f, 5, 0), 2, SaveFile::kMaxRoleHp));
  // Two items share a cell on purpose. Records of one cell are legal, and their order in the list
  // has to survive.
  b->AddItem(Rec<Item>("Bread", Vec3(2, -1, 0), 1));
  b->AddItem(Rec<Item>("Apple", Vec3(2, -1, 0), 2));
  b->AddItem(Rec<Item>("", Vec3(), 0));  // a blank record, as a missing definition leaves
  s.mainMapDatas = {a, b};
  return s;
}

// Takes bare members without the outer braces. Whatever is left out takes its default, so the map
// sits at world cell (0, 0), which is also the default cell in play.
std::string WithMap(const std::string& mapMembers) { return R"({"mainMapDatas":[{)" + mapMembers + "}]}"; }
std::string WithRecord(const std::string& list, const std::string& members) {
  // Wraps one record in one list of one map: list "items" with members "name":5 gives
  // {"mainMapDatas":[{"items":[{"name":5}]}]}. A refusal therefore names index 0 of that list.
  return WithMap("\"" + list + "\":[{" + members + "}]");
}

// Compares bytes because == calls -0 and 0 equal and calls a NaN different from itself; neither
// answer fits a check that the value was kept exactly.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

template <class P>
void ExpectSamePosition(const P& a, const P& b, const std::string& what) {
  // Integer positions, as walls have, take the == branch. Sent through SameBits they would turn
  // into floats, which cannot tell neighbouring integers apart beyond 2^24.
  if constexpr (std::is_same_v<P, Vec3>) {
    EXPECT_TRUE(SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z)) << what;
  } else {
    EXPECT_EQ(a, b) << what;
  }
}

// The arguments are not interchangeable for roles: a is the list that was saved, b the list that
// was read. The size assertion comes first because the loop indexes b by a's length; when it
// fails, it leaves this helper but not the caller.
template <class R>
void ExpectSameList(const std::vector<std::shared_ptr<R>>& a, const std::vector<std::shared_ptr<R>>& b,
                    const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); ++i) {
    const std::string at = what + "[" + std::to_string(i) + "]";
    EXPECT_EQ(a[i]->path, b[i]->path) << at;
    ExpectSamePosition(a[i]->position, b[i]->position, at);
    EXPECT_EQ(a[i]->name, b[i]->name) << at;
    EXPECT_EQ(a[i]->ID, b[i]->ID) << at;
    // The text holds no live engine objects, so a role just read must have neither go nor
    // RoleData. Only the b side is checked, since the saved role may have had both.
    if constexpr (std::is_same_v<R, Role>) {
      EXPECT_EQ(a[i]->tag, b[i]->tag) << at;
      EXPECT_EQ(a[i]->hp, b[i]->hp) << at;
      EXPECT_FALSE(b[i]->go) << at;
      EXPECT_FALSE(b[i]->RoleData) << at;
    }
  }
}

// Pass the original first and the loaded save second, because the role check looks for missing
// engine links on the second. Both map lists must hold non-null pointers, as they are dereferenced
// without a check.
void ExpectSameSave(const SaveData& a, const SaveData& b) {
  EXPECT_EQ(a.nowLevelDifficulty, b.nowLevelDifficulty);
  ExpectSamePosition(a.playerPosition, b.playerPosition, "playerPosition");
  EXPECT_EQ(a.nowPositionInMapIntX, b.nowPositionInMapIntX);
  EXPECT_EQ(a.nowPositionInMapIntY, b.nowPositionInMapIntY);
  EXPECT_EQ(a.playerHp, b.playerHp);
  EXPECT_EQ(a.playerFood, b.playerFood);
  EXPECT_EQ(a.playerAction, b.playerAction);
  EXPECT_EQ(a.turnsPlayed, b.turnsPlayed);
  EXPECT_EQ(a.enemiesBeaten, b.enemiesBeaten);
  // Stops here when the counts differ, since the loop would otherwise read past the end of the
  // shorter list.
  ASSERT_EQ(a.mainMapDatas.size(), b.mainMapDatas.size());
  for (size_t i = 0; i < a.mainMapDatas.size(); ++i) {
    const MainMapData& x = *a.mainMapDatas[i];
    const MainMapData& y = *b.mainMapDatas[i];
    const std::string m = "map " + std::to_string(i);
    EXPECT_EQ(x.xInMap, y.xInMap) << m;
    EXPECT_EQ(x.yInMap, y.yInMap) << m;
    ExpectSameList(x.weathers, y.weathers, m + " weathers");
    ExpectSameList(x.floors, y.floors, m + " floors");
    ExpectSameList(x.walls, y.walls, m + " walls");
    ExpectSameList(x.roles, y.roles, m + " roles");
    ExpectSameList(x.landmarks, y.landmarks, m + " landmarks");
    ExpectSameList(x.items, y.items, m + " items");
  }
}

// ---- the text ----

TEST(SaveText, ANewWorldSaveIsWrittenWithTheMembersInFieldOrder) {
  EXPECT_EQ(SaveFile::ToJson(SaveData()).value(), kNewSave);
}

TEST(SaveText, RecordsKeepTheirMemberOrderAndRoleLinksAreWrittenAsEngineReferences) {
  SaveData s;
  auto m = std::make_shared<MainMapData>();
  m->xInMap = 2;
  m->yInMap = 3;
  m->AddWall(Rec<Wall>("WallTiles", Vec3Int(-2, 3, 0), 1));
  m->AddRole(RoleRec("Player", "Player", Vec3(0, 5, 0), 1, 100));
  m->AddItem(Rec<Item>("Bread", Vec3(1, -1, 0), 1));
  s.mainMapDatas.push_back(m);
  const std::string text = SaveFile::ToJson(s).value();
  // Cuts off the header members that the new-save test already pins, and compares all that is left
  // up to the closing brace. A wall's coordinates come out as integers, those of roles and items
  // as floats with ".0".
  const std::string maps = text.substr(text.find("\"mainMapDatas\":"));
  EXPECT_EQ(maps, R"("mainMapDatas":[{"xInMap":2,"yInMap":3,"weathers":[],"floors":[],)"
                  R"("walls":[{"path":"WallsData","position":{"x":-2,"y":3,"z":0},"name":"WallTiles","ID":1}],)"
                  R"("roles":[{"path":"RolesData","position":{"x":0.0,"y":5.0,"z":0.0},"RoleData":{"instanceID":0},)"
                  R"("go":{"instanceID":0},"holder":{"instanceID":0},"name":"Player","tag":"Player","ID":1,"hp":100}],)"
                  R"("landmarks":[],)"
                  R"("items":[{"path":"ItemsData","position":{"x":1.0,"y":-1.0,"z":0.0},"name":"Bread","ID":1}]}]})");
}

TEST(SaveText, RoundTripsKeepEveryFieldListOrderAndPositionBitForBit) {
  const SaveData before = TwoMapSave();
  const std::string text = SaveFile::ToJson(before).value();
  // The two numbers are the size of the world in maps. With 7 and 10, map x runs from 0 to 6 and y
  // from 0 to 9; the refusal table holds the first values outside, 7 and 10.
  auto after = SaveFile::FromJson(text, 7, 10);
  ASSERT_TRUE(after);
  ExpectSameSave(before, *after);
  // Writing the loaded save again must give the same bytes. This catches a value that the field
  // comparison would miss, such as one the reader changes in a way that the writer then shows.
  EXPECT_EQ(SaveFile::ToJson(*after).value(), text) << "a second round changes nothing";

  auto fresh = SaveFile::FromJson(kNewSave, 7, 10);
  ASSERT_TRUE(fresh);
  ExpectSameSave(SaveData(), *fresh);
}

// The counts of the end panels came later than the rest: a save from before them loads with
// none, and a game with nothing to count still writes the layout older saves have.
TEST(SaveText, TheGameCountsAreWrittenOnceThereAreAnyAndOlderSavesLoadWithout) {
  struct Case {
    const char* name;
    int turns, beaten;
    const char* tail;  // how the text ends
  };
  // The expected tails start at "ID":0 because the blank item is the last record of the last map.
  // After it close the record, the items list, the map and the list of maps. The counts follow the
  // maps, and a count of 0 is left out independently of the other, so 12 turns with 0 enemies
  // writes turnsPlayed alone.
  const Case cases[] = {
      {"nothing counted", 0, 0, R"("ID":0}]}]})"},
      {"turns only", 12, 0, R"("ID":0}]}],"turnsPlayed":12})"},
      {"enemies only", 0, 3, R"("ID":0}]}],"enemiesBeaten":3})"},
      {"both", 12, 7, R"("ID":0}]}],"turnsPlayed":12,"enemiesBeaten":7})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveData before = TwoMapSave();
    before.turnsPlayed = c.turns;
    before.enemiesBeaten = c.beaten;
    const std::string text = SaveFile::ToJson(before).value();
    const std::string tail = c.tail;
    // Has to come before the subtraction below. The sizes are unsigned, so a text shorter than the
    // tail would wrap to a huge offset and substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    auto after = SaveFile::FromJson(text, 7, 10);
    ASSERT_TRUE(after);
    ExpectSameSave(before, *after);
    EXPECT_EQ(SaveFile::ToJson(*after).value(), text);
  }
  // A save as the game wrote it before the counts, two maps visited.
  const std::string older = SaveFile::ToJson(TwoMapSave()).value();
  // Makes sure the sample really lacks the member; otherwise reading a count of 0 afterwards would
  // prove nothing about older saves.
  ASSERT_EQ(older.find("turnsPlayed"), std::string::npos);
  auto loaded = SaveFile::FromJson(older, 7, 10);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->turnsPlayed, 0);
  EXPECT_EQ(loaded->enemiesBeaten, 0);
  EXPECT_EQ(loaded->mainMapDatas.size(), 2u) << "the maps visited are its records";
}

TEST(SaveText, MissingMembersTakeTheValuesOfANewSaveAndEveryListIsThere) {
  // The maps land on different cells, (2, 0) and (0, 1), as a repeated cell is refused. The role
  // is given hp 1 because the reader drops roles whose hp is 0 or below, which would leave no
  // blank record to look at.
  auto s = SaveFile::FromJson(
      R"({"playerHp":40,"mainMapDatas":[{"xInMap":2},{"yInMap":1,"roles":[{"hp":1}]}]})", 7, 10);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->playerHp, 40);
  EXPECT_EQ(s->playerFood, 100);
  EXPECT_EQ(s->nowLevelDifficulty, 1);
  EXPECT_EQ(s->playerPosition, Vec3());
  ASSERT_EQ(s->mainMapDatas.size(), 2u);
  EXPECT_EQ(s->mainMapDatas[0]->xInMap, 2);
  EXPECT_EQ(s->mainMapDatas[0]->yInMap, 0);
  EXPECT_TRUE(s->mainMapDatas[0]->roles.empty());
  ASSERT_EQ(s->mainMapDatas[1]->roles.size(), 1u);
  const Role& blank = *s->mainMapDatas[1]->roles[0];
  // A missing path falls back to the folder of the record's type. That differs from a path that is
  // present but empty, which is refused.
  EXPECT_EQ(blank.path, "RolesData");
  EXPECT_EQ(blank.name, "");
  EXPECT_EQ(blank.hp, 1);

  auto empty = SaveFile::FromJson("{}", 7, 10);
  ASSERT_TRUE(empty);
  ExpectSameSave(SaveData(), *empty);
}

// An enemy struck dead waits 0.3 s before it goes; a save in that moment must not bring it
// back as a corpse that never acts and blocks its cell.
TEST(SaveText, RolesWithoutHpAreNeitherWrittenNorRead) {
  SaveData s;
  auto m = std::make_shared<MainMapData>();
  m->AddRole(RoleRec("Player", "Player", Vec3(0, 0, 0), 1, 100));
  // The hp values 100, 0, -24 and 1 cover both sides of the limit: 0 and below go, 1 stays. The
  // two that remain are the first and the last, so the last one moves up to index 1 after the
  // round trip.
  m->AddRole(RoleRec("Wolf", "Enemy", Vec3(1, 1, 0), 3, 0));
  m->AddRole(RoleRec("Zombie", "Enemy", Vec3(2, 1, 0), 2, -24));
  m->AddRole(RoleRec("Zombie", "Enemy", Vec3(2, 2, 0), 2, 1));
  s.mainMapDatas.push_back(m);
  const std::string text = SaveFile::ToJson(s).value();
  // The text itself: the reader drops such roles too, so only the text shows a writer that
  // keeps them.
  const nlohmann::json written = nlohmann::json::parse(text)["mainMapDatas"][0]["roles"];
  ASSERT_EQ(written.size(), 2u) << written.dump();
  for (const nlohmann::json& r : written) EXPECT_GT(r["hp"].get<int>(), 0) << r.dump();
  auto back = SaveFile::FromJson(text, 7, 10);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->mainMapDatas[0]->roles.size(), 2u);
  EXPECT_EQ(back->mainMapDatas[0]->roles[1]->position, Vec3(2, 2, 0));
  // A file that holds one anyway (written before) loads without it.
  auto read = SaveFile::FromJson(WithRecord("roles", R"("name":"Wolf","tag":"Enemy","hp":-2147483648)"), 7, 10);
  // The hp in that text is the smallest int32, so it passes the number check and the record is
  // dropped by the hp rule. The rest of the save still loads, where a wrong type would have
  // refused the whole file.
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->mainMapDatas[0]->roles.empty());
}

TEST(SaveText, RoleLinksAndUnknownMembersAreAcceptedWhateverTheyHold) {
  // The three link members hold an object, a null and a mixed array. None of them is interpreted,
  // so their shape cannot refuse a save, and neither can a member the reader does not know.
  auto s = SaveFile::FromJson(
      R"({"future":[1,2],"mainMapDatas":[{"roles":[{"name":"Wolf","RoleData":{"instanceID":-5},"go":null,)"
      R"("holder":[1,{"a":2}],"tag":"Enemy","hp":7}]}]})",
      7, 10);
  ASSERT_TRUE(s);
  const Role& r = *s->mainMapDatas[0]->roles[0];
  EXPECT_EQ(r.name, "Wolf");
  EXPECT_EQ(r.hp, 7);
  EXPECT_FALSE(r.go);
  EXPECT_FALSE(r.holder);
}

// Every one of these is a file the game cannot have written: the load gives nothing.
struct BadSave {
  // Also becomes the test's name once characters other than letters and digits are turned into
  // underscores. Two labels must therefore still differ after that change, because gtest wants
  // unique names.
  const char* what;
  std::string text;
  const char* reason;  // part of the refusal's reason, so a file is refused for the right fault
};


// Joins n copies with commas and no trailing one: "{}" three times gives {},{},{}. With n 0 the
// result is empty, which makes a valid empty list inside brackets.
std::string Repeat(const std::string& element, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? "," : "") + element;
  return out;
}

// Runs one test per table entry, so one bad text that is wrongly accepted does not hide the
// others.
class SaveRefusal : public testing::TestWithParam<BadSave> {};

TEST_P(SaveRefusal, LoadsAsNothing) {
  std::string why;
  EXPECT_EQ(SaveFile::FromJson(GetParam().text, 7, 10, &why), nullptr) << GetParam().text;
  // Matches a part of the reason, not the whole sentence. If no reason is given, the string stays
  // empty, the search finds nothing and the test fails.
  EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
}

// Entries sit just past a limit where there is one. A map's cells run from x -3 to 3 and y -4 to
// 5, which makes 7 * 10 = 70, so 71 items are one too many and x 4, x -4, y 6 and y -5 lie
// outside. The reason shows which check answered: a wall at 2147483648 fails as a number and names
// walls[0].position, while 2147483647 fits int32 and gets as far as "outside the map". New entries
// should be wrong in one way only, or the reason may come from another check.
INSTANTIATE_TEST_SUITE_P(
    Files, SaveRefusal,
    testing::Values(
        BadSave{"empty", "", "empty"}, BadSave{"blank", "  \n", "not JSON"},
        BadSave{"not JSON", "save file", "not JSON"},
        BadSave{"cut short", std::string(kNewSave).substr(0, 60), "not JSON"},
        BadSave{"trailing text", std::string(kNewSave) + "x", "not JSON"},
        BadSave{"NaN", R"({"playerPosition":{"x":NaN}})", "not JSON"},
        BadSave{"huge exponent", R"({"playerPosition":{"x":1e400}})", "not JSON"},
        BadSave{"root array", "[]", "save is not a JSON object"},
        BadSave{"root string", "\"save\"", "save is not a JSON object"},
        BadSave{"root null", "null", "save is not a JSON object"},
        BadSave{"hp as text", R"({"playerHp":"100"})", "playerHp"},
        BadSave{"hp fraction", R"({"playerHp":99.5})", "playerHp"},
        BadSave{"hp beyond int32", R"({"playerHp":2147483648})", "playerHp"},
        BadSave{"difficulty below int32", R"({"nowLevelDifficulty":-2147483649})", "nowLevelDifficulty"},
        BadSave{"hp true", R"({"playerHp":true})", "playerHp"},
        BadSave{"turns below 0", R"({"turnsPlayed":-1})", "turnsPlayed\" is below 0"},
        BadSave{"turns as text", R"({"turnsPlayed":"12"})", "turnsPlayed"},
        BadSave{"enemies below 0", R"({"enemiesBeaten":-2147483648})", "enemiesBeaten\" is below 0"},
        BadSave{"enemies beyond int32", R"({"enemiesBeaten":2147483648})", "enemiesBeaten"},
        BadSave{"position array", R"({"playerPosition":[0,0,0]})", "playerPosition is not a JSON object"},
        BadSave{"position text", R"({"playerPosition":{"x":"0"}})", "save.playerPosition member"},
        BadSave{"position beyond a cell", R"({"playerPosition":{"x":3e9}})", "save.playerPosition member"},
        BadSave{"position at 2^31", R"({"playerPosition":{"y":2147483648}})", "save.playerPosition member"},
        BadSave{"position beyond float", R"({"playerPosition":{"z":1e39}})", "save.playerPosition member"},
        BadSave{"world x outside", R"({"nowPositionInMapIntX":7})", "save world position lies outside"},
        BadSave{"world y outside", R"({"nowPositionInMapIntY":10})", "save world position lies outside"},
        BadSave{"world negative", R"({"nowPositionInMapIntX":-1})", "save world position lies outside"},
        BadSave{"maps object", R"({"mainMapDatas":{}})", "\"mainMapDatas\" is not an array"},
        BadSave{"maps null", R"({"mainMapDatas":null})", "\"mainMapDatas\" is not an array"},
        BadSave{"map array", R"({"mainMapDatas":[[]]})", "mainMapDatas[0] is not a JSON object"},
        BadSave{"map number", R"({"mainMapDatas":[0]})", "mainMapDatas[0] is not a JSON object"},
        BadSave{"map outside", WithMap(R"("xInMap":7)"), "mainMapDatas[0] lies outside"},
        BadSave{"map below", WithMap(R"("yInMap":-1)"), "mainMapDatas[0] lies outside"},
        BadSave{"map cell text", WithMap(R"("xInMap":"1")"), "xInMap"},
        BadSave{"two maps of a cell", R"({"mainMapDatas":[{"xInMap":1},{"xInMap":1,"yInMap":0}]})",
                "repeats the world cell"},
        BadSave{"list object", WithMap(R"("roles":{})"), "\"roles\" is not an array"},
        BadSave{"list text", WithMap(R"("items":"Bread")"), "\"items\" is not an array"},
        BadSave{"record array", WithMap(R"("floors":[[]])"), "floors[0] is not a JSON object"},
        BadSave{"record null", WithMap(R"("landmarks":[null])"), "landmarks[0] is not a JSON object"},
        BadSave{"record name number", WithRecord("items", R"("name":5)"), "items[0] member \"name\""},
        BadSave{"record ID text", WithRecord("weathers", R"("ID":"1")"), "weathers[0] member \"ID\""},
        BadSave{"role tag number", WithRecord("roles", R"("tag":1)"), "roles[0] member \"tag\""},
        BadSave{"role hp beyond", WithRecord("roles", R"("hp":1e10)"), "roles[0] member \"hp\""},
        BadSave{"role hp beyond any role", WithRecord("roles", R"("hp":2147483647)"), "beyond any role"},
        BadSave{"wall fraction", WithRecord("walls", R"("position":{"x":1.5,"y":0,"z":0})"), "walls[0].position"},
        BadSave{"wall beyond", WithRecord("walls", R"("position":{"x":2147483648})"), "walls[0].position"},
        BadSave{"wall at int max", WithRecord("walls", R"("position":{"x":2147483647})"), "outside the map"},
        BadSave{"wall at int min", WithRecord("walls", R"("position":{"y":-2147483648})"), "outside the map"},
        BadSave{"wall off the grid", WithRecord("walls", R"("position":{"x":4})"), "outside the map"},
        BadSave{"wall above the grid", WithRecord("walls", R"("position":{"y":6})"), "outside the map"},
        BadSave{"wall off the layer", WithRecord("walls", R"("position":{"z":1})"), "outside the map"},
        BadSave{"item off the grid", WithRecord("items", R"("position":{"x":-4,"y":0,"z":0})"), "outside the map"},
        BadSave{"player far away", WithRecord("roles", R"("name":"Player","tag":"Player","hp":100,)"
                                                     R"("position":{"x":40,"y":40,"z":0})"), "outside the map"},
        BadSave{"weather two rows up", WithRecord("weathers", R"("position":{"x":0,"y":7,"z":0})"), "outside the map"},
        BadSave{"role half a cell", WithRecord("roles", R"("hp":5,"position":{"x":0.5,"y":0,"z":0})"),
                "not a whole cell"},
        BadSave{"item lifted", WithRecord("items", R"("position":{"x":0,"y":0,"z":0.25})"), "not a whole cell"},
        BadSave{"entry half a cell", R"({"playerPosition":{"x":1.5,"y":0,"z":0}})", "not a whole cell"},
        BadSave{"entry off the grid", R"({"playerPosition":{"x":0,"y":-5,"z":0}})", "outside the map"},
        BadSave{"hp above 100", R"({"playerHp":101})", "playerHp\" lies outside"},
        BadSave{"food below 0", R"({"playerFood":-1})", "playerFood\" lies outside"},
        BadSave{"action at int max", R"({"playerAction":2147483647})", "playerAction\" lies outside"},
        BadSave{"difficulty at int max", R"({"nowLevelDifficulty":2147483647})", "nowLevelDifficulty"},
        BadSave{"difficulty 0", R"({"nowLevelDifficulty":0})", "nowLevelDifficulty"},
        BadSave{"difficulty past the corner", R"({"nowLevelDifficulty":17})", "nowLevelDifficulty"},
        BadSave{"player of unknown name", WithRecord("roles", R"("name":"Ghost","tag":"Player","hp":100)"),
                "not both"},
        BadSave{"player tagged enemy", WithRecord("roles", R"("name":"Player","tag":"Enemy","hp":100)"), "not both"},
        BadSave{"player without hp", WithRecord("roles", R"("name":"Player","tag":"Player","hp":0)"),
                "player role without HP"},
        BadSave{"two players", WithMap(R"("roles":[{"name":"Player","tag":"Player","hp":100},)"
                                       R"({"name":"Player","tag":"Player","hp":100,"position":{"x":1}}])"),
                "not the one in play"},
        BadSave{"player on a map left", R"({"mainMapDatas":[{"xInMap":1,"roles":[{"name":"Player","tag":"Player",)"
                                        R"("hp":100}]}]})",
                "not the one in play"},
        BadSave{"left arrow at the edge", WithRecord("landmarks", R"("name":"LeftArrow","position":{"x":-3})"),
                "LeftArrow at the edge"},
        BadSave{"down arrow at the edge", WithRecord("landmarks", R"("name":"DownArrow","position":{"y":-4})"),
                "DownArrow at the edge"},
        BadSave{"up arrow at the top", R"({"mainMapDatas":[{"yInMap":9,"landmarks":[{"name":"UpArrow"}]}]})",
                "UpArrow at the edge"},
        BadSave{"right arrow at the edge", R"({"mainMapDatas":[{"xInMap":6,"landmarks":[{"name":"RightArrow"}]}]})",
                "RightArrow at the edge"},
        BadSave{"more items than cells", WithMap("\"items\":[" + Repeat("{}", 71) + "]"), "more records than"},
        BadSave{"more roles than cells", WithMap("\"roles\":[" + Repeat(R"({"hp":1})", 20000) + "]"),
                "more records than"},
        BadSave{"wall position array", WithRecord("walls", R"("position":[1,2,0])"), "walls[0].position"},
        BadSave{"item position infinite", WithRecord("items", R"("position":{"x":-1e300})"),
                "items[0].position member \"x\""},
        BadSave{"name up", WithRecord("roles", R"("name":"../Secret")"), "is not a plain file name"},
        BadSave{"name sub folder", WithRecord("items", R"("name":"Sub/Bread")"), "is not a plain file name"},
        BadSave{"name absolute", WithRecord("floors", R"("name":"/etc/passwd")"), "is not a plain file name"},
        BadSave{"name backslash", WithRecord("walls", R"("name":"..\\WallTiles")"), "is not a plain file name"},
        BadSave{"name dot dot", WithRecord("landmarks", R"("name":"..")"), "is not a plain file name"},
        BadSave{"name not UTF-8", WithRecord("items", "\"name\":\"Br\xff\xfe" "ad\""), "not JSON"},
        BadSave{"name NUL", WithRecord("items", R"("name":"Bread\u0000x")"), "is not a plain file name"},
        BadSave{"path up", WithRecord("roles", R"("path":"..","name":"Secret")"), "is not a plain folder name"},
        BadSave{"path nested", WithRecord("items", R"("path":"ItemsData/../..","name":"x")"),
                "is not a plain folder name"},
        BadSave{"path absolute", WithRecord("weathers", R"("path":"/tmp")"), "is not a plain folder name"},
        BadSave{"path empty", WithRecord("floors", R"("path":"")"), "is not a plain folder name"}),
    [](const testing::TestParamInfo<BadSave>& info) {
      std::string name;
      // Test names in gtest may hold letters, digits and underscores, so "name not UTF-8" becomes
      // name_not_UTF_8. The cast is needed because isalnum is undefined for negative char values.
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(SaveText, AbsurdNestingIsRefusedBeforeParsing) {
  const std::string deep = R"({"mainMapDatas":)" + std::string(200000, '[') + std::string(200000, ']') + "}";
  EXPECT_EQ(SaveFile::FromJson(deep, 7, 10), nullptr);
  // Together with the next line this pins the limit: 16 open brackets are within it and 17 are
  // not. The 17 are left unclosed, so the depth is judged from the opening brackets and does not
  // depend on the text being complete.
  EXPECT_FALSE(SaveFile::NestingWithin(std::string(17, '{'), SaveFile::kMaxDepth));
  EXPECT_TRUE(SaveFile::NestingWithin(std::string(16, '[') + std::string(16, ']'), SaveFile::kMaxDepth));

  // Brackets inside names are text, not nesting (escaped quotes included).
  auto m = std::make_shared<MainMapData>();
  // The quote in the middle is written as an escaped quote. A scanner that took it for the end of
  // the string would count the 40 braces after it as nesting, go past 16 and refuse a save that is
  // fine.
  m->AddItem(Rec<Item>(std::string(40, '[') + "\"" + std::string(40, '{'), Vec3(), 0));
  SaveData s;
  s.mainMapDatas.push_back(m);
  auto back = SaveFile::FromJson(SaveFile::ToJson(s).value(), 7, 10);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->mainMapDatas[0]->items[0]->name, m->items[0]->name);
}

TEST(SaveText, TheWorldBoundsComeFromTheSettings) {
  WorldEnv env(test::kWorldFixtures / "settings");  // a world of 3 x 4 maps
  // Without explicit bounds, FromJson takes the world size from the settings, so the WorldEnv has
  // to exist first. Cell (2, 3) is the last one of a 3 x 4 world; x 3 and y 4 are the first ones
  // outside.
  EXPECT_TRUE(SaveFile::FromJson(R"({"nowPositionInMapIntX":2,"nowPositionInMapIntY":3})"));
  EXPECT_FALSE(SaveFile::FromJson(R"({"nowPositionInMapIntX":3})"));
  EXPECT_FALSE(SaveFile::FromJson(WithMap(R"("yInMap":4)")));
}

TEST(SaveText, ANameThatIsNotUtf8WritesNoSave) {
  struct Name {
    const char* what;
    std::string name;
    bool saves;
  };
  // UTF-8 allows neither overlong forms nor surrogates, so those names count as broken like stray
  // bytes do. A real U+FFFD has to pass: a writer that spotted bad bytes by looking for the
  // replacement character would refuse it wrongly. The literal "Br\xe9" "ad" is split because a
  // and d are hex digits and would be read as part of the escape.
  const Name names[] = {
      {"stray bytes", "\xff\xfe", false},
      {"cut short", "Br\xe9" "ad", false},
      {"overlong slash", "\xc0\xaf", false},
      {"surrogate half", "\xed\xa0\x80", false},
      {"Chinese", "\xe9\x9d\xa2\xe5\x8c\x85", true},
      {"a real U+FFFD", "x\xef\xbf\xbdy", true},
  };
  for (const Name& n : names) {
    SaveData s;
    auto m = std::make_shared<MainMapData>();
    m->AddItem(Rec<Item>(n.name, Vec3(), 0));
    s.mainMapDatas.push_back(m);
    auto text = SaveFile::ToJson(s);
    EXPECT_EQ(text.has_value(), n.saves) << n.what;
    if (text) {
      EXPECT_NE(text->find(n.name), std::string::npos) << n.what << ": the name is kept as it is";
    }
  }
}

// The save is written by hand, not through a JSON tree; its text must stay the general
// serializer's compact form for every value, or old and new saves would differ.
TEST(SaveText, TheTextIsTheSerializersOwnCompactForm) {
  // Besides ordinary numbers the list has values that are easy to print differently: signed zero,
  // the largest and the smallest float, and infinity and NaN, for which JSON has no number.
  const float odd[] = {0.1f, -2.5f, 1e20f, -1e-7f, 64.0f, 65.0f, -64.0f, -65.0f, 123456.0f, 16777216.0f,
                       -0.0f, std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(),
                       std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  const char* names[] = {"Floor", "", "with \"quotes\" and \\", "tab\tline\nend\x01\x1f\x7f",
                         "\xe9\x9d\xa2\xe5\x8c\x85", "a/b", "x\xef\xbf\xbdy"};
  // This save is written but not read back through FromJson, which would refuse much of it, such
  // as hp at the smallest int or a map at x -7. ToJson does not check these ranges, so the test
  // can reach values that a playable save cannot hold.
  SaveData s = TwoMapSave();
  s.playerPosition = Vec3(0.1f, -0.0f, 1e20f);
  s.playerHp = std::numeric_limits<int>::min();
  s.playerFood = std::numeric_limits<int>::max();
  auto m = std::make_shared<MainMapData>();
  m->xInMap = -7;
  // Counts through all pairs of the 15 floats and 7 names, 105 records per list, so IDs and wall
  // cells differ between records.
  int i = 0;
  for (float f : odd)
    for (const char* n : names) {
      m->AddFloor(Rec<Floor>(n, Vec3(f, static_cast<float>(i % 9) - 4, -f), i));
      // The hp is i + 1 because the writer leaves out roles with hp 0, and the first record has i
      // 0.
      m->AddRole(RoleRec(n, n, Vec3(-f, f, 0), -i, i + 1));
      m->AddWall(Rec<Wall>(n, Vec3Int(i, -i, std::numeric_limits<int>::min()), i));
      ++i;
    }
  s.mainMapDatas.push_back(m);
  const std::string text = SaveFile::ToJson(s).value();
  // Needs ordered_json: the plain json type sorts the members by name, so its dump would not match
  // the field order of the save.
  EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(), text);
  // Shows that a float is widened to double before it is printed. 0.1f is not exactly 0.1, so
  // 0.10000000149011612 appears, and -0.0 keeps its sign.
  EXPECT_NE(text.find(R"({"x":0.10000000149011612,"y":-0.0,"z":1.0000000200408773e+20})"), std::string::npos) << text.substr(0, 200);
}

// ---- the file ----

class SaveFileOps : public testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so every test starts in its own environment,
  // set up before the body runs and torn down after it.
  WorldEnv env_;
};

TEST_F(SaveFileOps, SavingWritesTheExactTextToAFileNamedSaveWithoutExtension) {
  EXPECT_FALSE(MyUtil::hasSaveFile());
  MyUtil::SaveSaveData();
  EXPECT_TRUE(MyUtil::hasSaveFile());
  EXPECT_TRUE(std::filesystem::is_regular_file(env_.DataFile("save")));
  EXPECT_EQ(env_.ReadData("save"), kNewSave) << "compact, no byte-order mark, no line break";
  size_t files = 0;
  // Counts entries with a name other than "save", so a temporary file that was not renamed or
  // removed makes the sum 1 or more.
  for (auto& e : std::filesystem::directory_iterator(env_.dataDir())) files += e.path().filename() != "save";
  EXPECT_EQ(files, 0u) << "no temporary file is left behind";
}

TEST_F(SaveFileOps, SaveAndLoadGiveBackTheWorldSave) {
  SaveData::SetInstance(std::make_shared<SaveData>(TwoMapSave()));
  MyUtil::SaveSaveData();
  SaveData::SetInstance(nullptr);
  // Instance makes a new save after the held one was dropped. The hp of 1 differs from both the
  // saved 63 and the default 100, so a load that did nothing would show.
  SaveData::Instance().playerHp = 1;
  MyUtil::LoadSaveData();
  ExpectSameSave(TwoMapSave(), SaveData::Instance());

  MyUtil::SaveByJson("other", SaveData());
  // Gives the loaded object to the caller, whereas LoadSaveData puts it in place as the save in
  // memory. A file that is not there gives null.
  auto other = MyUtil::LoadFromJson<SaveData>("other");
  ASSERT_TRUE(other);
  ExpectSameSave(SaveData(), *other);
  EXPECT_EQ(MyUtil::LoadFromJson<SaveData>("missing"), nullptr);
}

// Files of the data folder by name, the save's own ones only.
std::vector<std::string> DamagedFiles(const std::filesystem::path& dir) {
  // Searching with rfind from position 0 is a test for the prefix. The result is sorted because a
  // directory is listed in no fixed order; this is the order of the stamps in the names, which can
  // differ from the order of the file times.
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind("save.damaged-", 0) == 0) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(SaveFileOps, AFileThatDoesNotLoadLeavesTheGameInMemoryAndIsMovedAside) {
  // Spaces after a JSON value are legal, so this text would parse. Only its length, past
  // kMaxBytes, can be the reason to refuse it.
  const std::string oversized = std::string(kNewSave) + std::string(SaveFile::kMaxBytes, ' ');
  for (const std::string& bytes : {std::string(), std::string("not json at all"), std::string("\xef\xbb\xbf"),
                                   std::string(R"({"playerHp":"lots"})"), oversized}) {
    // Clears the result of the previous round, so that the check below can expect exactly one file
    // moved aside.
    for (const std::string& d : DamagedFiles(env_.dataDir())) std::filesystem::remove(env_.DataFile(d));
    env_.WriteData("save", bytes);
    // Keeps a reference to the object itself. Comparing addresses after the failed load shows that
    // the save was not swapped for a new one, which equal values alone would not prove.
    SaveData& inMemory = SaveData::Instance();
    inMemory.playerHp = 3;
    // The file exists at this point, yet the answer is false: hasSaveFile asks whether there is
    // something that loads, not whether a file has the name.
    EXPECT_FALSE(MyUtil::hasSaveFile()) << bytes.substr(0, 20);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(MyUtil::LoadSaveData());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing is reported";
    EXPECT_EQ(&SaveData::Instance(), &inMemory) << bytes.substr(0, 20);
    EXPECT_EQ(SaveData::Instance().playerHp, 3);
    // The file is kept, out of the way of the next save.
    EXPECT_FALSE(std::filesystem::exists(env_.DataFile("save")));
    const auto damaged = DamagedFiles(env_.dataDir());
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(env_.ReadData(damaged[0]), bytes);
  }
  // The same save within the cap loads: it was the size that counted.
  env_.WriteData("save", std::string(kNewSave) + std::string(1000, ' '));
  EXPECT_TRUE(MyUtil::LoadSaveData());
  EXPECT_NE(SaveData::HeldInstance(), nullptr);
  // A byte-order mark before a save is accepted on reading.
  env_.WriteData("save", std::string("\xef\xbb\xbf") + R"({"playerHp":5})");
  EXPECT_TRUE(MyUtil::LoadSaveData());
  EXPECT_EQ(SaveData::Instance().playerHp, 5);
}

TEST_F(SaveFileOps, EachSaveKeepsTheLastWholeOneAsTheBackup) {
  // Follow the values 11, 22 and 33: after the second save the backup holds 11, after the third it
  // holds 22. The backup is one save behind, and its bytes equal the earlier file exactly.
  SaveData::Instance().playerHp = 11;
  ASSERT_TRUE(MyUtil::SaveSaveData());
  EXPECT_FALSE(std::filesystem::exists(env_.DataFile("save.bak"))) << "nothing to keep yet";
  const std::string first = env_.ReadData("save");
  SaveData::Instance().playerHp = 22;
  ASSERT_TRUE(MyUtil::SaveSaveData());
  EXPECT_EQ(env_.ReadData("save.bak"), first);
  const std::string second = env_.ReadData("save");
  SaveData::Instance().playerHp = 33;
  ASSERT_TRUE(MyUtil::SaveSaveData());
  EXPECT_EQ(env_.ReadData("save.bak"), second);

  // A damaged save never becomes the backup: it is moved aside and the backup stays.
  env_.WriteData("save", "{\"playerHp\":");
  // The broken text has replaced the save with 33. Saving 44 moves the broken file aside and
  // leaves the backup at 22; had it been rotated in, the last copy that loads would be lost.
  SaveData::Instance().playerHp = 44;
  ASSERT_TRUE(MyUtil::SaveSaveData());
  EXPECT_EQ(env_.ReadData("save.bak"), second);
  ASSERT_EQ(DamagedFiles(env_.dataDir()).size(), 1u);
  EXPECT_EQ(env_.ReadData(DamagedFiles(env_.dataDir())[0]), "{\"playerHp\":");
  // Drops the save in memory, so the 44 read below can only come from the file.
  SaveData::SetInstance(nullptr);
  ASSERT_TRUE(MyUtil::LoadSaveData());
  EXPECT_EQ(SaveData::Instance().playerHp, 44);
}

TEST_F(SaveFileOps, ALoadTakesTheBackupWhenTheSaveIsDamagedOrGone) {
  SaveData::Instance().playerHp = 70;
  ASSERT_TRUE(MyUtil::SaveSaveData());
  SaveData::Instance().playerHp = 80;
  ASSERT_TRUE(MyUtil::SaveSaveData());  // save: 80, backup: 70
  struct Case {
    const char* what;
    // Runs against the state left by the round before, not a fresh folder. The calls capture the
    // path by reference, so it has to be declared before the table.
    std::function<void()> damage;
  };
  const std::filesystem::path save = env_.DataFile("save");
  // The folder and link cases first remove the save, as the name must be free. The link points at
  // the backup, so reading through it would also give 70. What tells the cases apart is the backup
  // check after the next save: writing through the link would replace the backup with 80.
  const Case cases[] = {
      {"cut short", [&] { std::filesystem::resize_file(save, 30); }},
      {"emptied", [&] { env_.WriteData("save", ""); }},
      {"gone", [&] { std::filesystem::remove(save); }},
      {"a folder", [&] { std::filesystem::remove(save), std::filesystem::create_directory(save); }},
      {"a link", [&] { std::filesystem::remove(save), std::filesystem::create_symlink(env_.DataFile("save.bak"), save); }},
  };
  const std::string backup = env_.ReadData("save.bak");
  for (const Case& c : cases) {
    // Each round starts with 80 in the save and 70 in the backup. After the damage the load has to
    // give 70, and saving 80 again restores the starting state for the next round.
    c.damage();
    SaveData::Instance().playerHp = 1;
    EXPECT_TRUE(MyUtil::hasSaveFile()) << c.what;
    ASSERT_TRUE(MyUtil::LoadSaveData()) << c.what;
    EXPECT_EQ(SaveData::Instance().playerHp, 70) << c.what;
    EXPECT_EQ(env_.ReadData("save.bak"), backup) << c.what;
    // The next save writes over nothing that was whole: the backup stays the same file.
    SaveData::Instance().playerHp = 80;
    ASSERT_TRUE(MyUtil::SaveSaveData()) << c.what;
    EXPECT_EQ(env_.ReadData("save.bak"), backup) << c.what;
  }
  // Only a few damaged files are kept, the newest ones.
  EXPECT_LE(DamagedFiles(env_.dataDir()).size(), 3u);
  // Five rounds can move several files aside, so the upper limit alone would also hold if pruning
  // removed them all; this asks for at least one to be left.
  EXPECT_GE(DamagedFiles(env_.dataDir()).size(), 1u);

  // Neither loads: nothing to continue, the game in memory stays.
  env_.WriteData("save", "x");
  // With both files broken there is nothing to fall back on. The failed load clears both names,
  // and the game in memory keeps its object.
  env_.WriteData("save.bak", "y");
  SaveData& inMemory = SaveData::Instance();
  EXPECT_FALSE(MyUtil::hasSaveFile());
  EXPECT_FALSE(MyUtil::LoadSaveData());
  EXPECT_EQ(&SaveData::Instance(), &inMemory);
  EXPECT_FALSE(std::filesystem::exists(save));
  EXPECT_FALSE(std::filesystem::exists(env_.DataFile("save.bak")));
}

TEST_F(SaveFileOps, PruningGoesByAgeAndSparesTheNewestAndAnythingThatLoads) {
  using namespace std::chrono_literals;
  // Read once, so all ages in a case are measured from the same moment and their order cannot
  // shift while the files are written.
  const auto now = std::filesystem::file_time_type::clock::now();
  struct Aside {
    const char* stamp;  // after "save.damaged-"
    std::chrono::hours age;  // of the file's time; negative: ahead of the clock
    bool loads;
  };
  struct Case {
    const char* what;
    std::vector<Aside> before;
    // Stamps that should be removed. The others must still be there, together with the file moved
    // aside during the test.
    std::vector<std::string> gone;
  };
  // Up to three files that do not load are kept, counting the one just moved aside. In the first
  // case the times lie 8000, 8100 and 8200 hours ahead, so the one at 8000 is the oldest of them
  // and goes. In the second, 1 h and 2 h stay while 3 h and 4 h go, against the order of the
  // names. In the third, the file that loads stays in spite of its 9 h and takes none of the three
  // places, so only the one of 3 h goes.
  const Case cases[] = {
      // Moved aside while the clock ran a year ahead; it was set right since: the new name
      // sorts first, yet it is the newest.
      {"the clock set back",
       {{"20990101T000000.000000Z", -8000h, false},
        {"20990102T000000.000000Z", -8100h, false},
        {"20990103T000000.000000Z", -8200h, false}},
       {"20990101T000000.000000Z"}},
      {"names against times",
       {{"20000101T000000.000000Z", 1h, false},
        {"20000102T000000.000000Z", 2h, false},
        {"20000103T000000.000000Z", 3h, false},
        {"20000104T000000.000000Z", 4h, false}},
       {"20000103T000000.000000Z", "20000104T000000.000000Z"}},
      {"an old one that still loads",
       {{"20000101T000000.000000Z", 9h, true},
        {"20000102T000000.000000Z", 2h, false},
        {"20000103T000000.000000Z", 3h, false},
        {"20000104T000000.000000Z", 1h, false}},
       {"20000103T000000.000000Z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& d : DamagedFiles(env_.dataDir())) std::filesystem::remove(env_.DataFile(d));
    for (const Aside& a : c.before) {
      const std::string name = std::string("save.damaged-") + a.stamp;
      env_.WriteData(name, a.loads ? std::string(kNewSave) : "{");
      // Set after the write, because writing would put the current time back on the file.
      std::filesystem::last_write_time(env_.DataFile(name), now - a.age);
    }
    // Pruning is reached through a save: what stands there does not load, so SaveSaveData moves it
    // aside and then has one damaged file more than before.
    env_.WriteData("save", "not a save");
    ASSERT_TRUE(MyUtil::SaveSaveData());
    std::vector<std::string> left = DamagedFiles(env_.dataDir()), expected;
    for (const Aside& a : c.before)
      if (std::find(c.gone.begin(), c.gone.end(), a.stamp) == c.gone.end())
        expected.push_back(std::string("save.damaged-") + a.stamp);
    // The one just moved aside: today's stamp, holding what stood at the save.
    auto fresh = std::find_if(left.begin(), left.end(), [&](const std::string& n) { return env_.ReadData(n) == "not a save"; });
    // Must hold before the erase below, since erasing at end() is undefined.
    ASSERT_NE(fresh, left.end()) << "the file just moved aside stays";
    left.erase(fresh);
    // The other list is already sorted by DamagedFiles, and erasing one entry keeps its order, so
    // sorting this one makes the two comparable.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
  }
}

TEST_F(SaveFileOps, TheGameNeverWritesASaveItWouldRefuse) {
  SaveData::Instance().playerHp = 50;
  ASSERT_TRUE(MyUtil::SaveSaveData());
  const std::string good = env_.ReadData("save");
  // The refusal has to come before any file is touched. If the good save had already been rotated,
  // it would be gone from its name or a backup would have appeared, and the checks below look for
  // both.
  SaveData::Instance().nowPositionInMapIntX = 99;  // outside the world
  EXPECT_FALSE(MyUtil::SaveSaveData());
  EXPECT_EQ(env_.ReadData("save"), good);
  EXPECT_FALSE(std::filesystem::exists(env_.DataFile("save.bak")));
}

TEST_F(SaveFileOps, DeletingIsSilentAndAMissingFileStaysMissing) {
  MyUtil::DeleteSaveFile("save");
  EXPECT_FALSE(MyUtil::hasSaveFile());
  MyUtil::SaveSaveData();
  SaveData& inMemory = SaveData::Instance();
  inMemory.playerFood = 44;
  // The second save is what creates a backup; after one save there would be none for the delete to
  // take along.
  MyUtil::SaveSaveData();
  EXPECT_TRUE(std::filesystem::exists(env_.DataFile("save.bak")));
  MyUtil::DeletePlayerDataSaveFile("save");
  EXPECT_FALSE(MyUtil::hasSaveFile());
  EXPECT_FALSE(std::filesystem::exists(env_.DataFile("save.bak"))) << "the backup goes with the save";
  EXPECT_EQ(&SaveData::Instance(), &inMemory) << "deleting the file leaves the world save in memory";
  EXPECT_EQ(SaveData::Instance().playerFood, 44);
  MyUtil::DeleteSaveFile("save");
}

TEST_F(SaveFileOps, FileNamesThatAreNotPlainNamesAreNeverUsedAsPaths) {
  // This is where "../escaped-save" would lead from the data folder. It is removed first, so a
  // file left by an earlier run cannot fail the test.
  const std::filesystem::path outside = env_.dataDir().parent_path() / "escaped-save";
  std::filesystem::remove(outside);
  for (const char* bad : {"../escaped-save", "/tmp/escaped-save", "sub/save", "", ".", ".."}) {
    MyUtil::SaveByJson(bad, SaveData());
    EXPECT_EQ(MyUtil::LoadFromJson<SaveData>(bad), nullptr) << bad;
    MyUtil::DeleteSaveFile(bad);
  }
  EXPECT_FALSE(std::filesystem::exists(outside));
  // An empty folder also shows that "sub/save" did not create a directory on the way.
  EXPECT_TRUE(std::filesystem::is_empty(env_.dataDir()));

  // Settings set by hand with such a name fall back to "save".
  auto settings = std::make_shared<MyData>();
  settings->SAVE_DATA_FILE_NAME = "../escaped-save";
  MyData::SetInstance(settings);
  MyUtil::SaveSaveData();
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_TRUE(MyUtil::hasSaveFile());
  EXPECT_TRUE(std::filesystem::exists(env_.DataFile("save")));
  // Changes the settings object already in use through the shared pointer, so no second
  // SetInstance is needed. The name is a plain one this time, and it is turned down because it
  // belongs to another file.
  settings->SAVE_DATA_FILE_NAME = "prefs.json";
  MyUtil::SaveSaveData();
  EXPECT_FALSE(std::filesystem::exists(env_.DataFile("prefs.json"))) << "the preference store is not a save";
}

TEST(SaveFileName, IsTheSettingsNameUnchanged) {
  WorldEnv env(test::kWorldFixtures / "settings");  // SAVE_DATA_FILE_NAME "slot1"
  // The name from the settings is used as it stands, with no extension added and nothing written
  // under the default name "save".
  MyUtil::SaveSaveData();
  EXPECT_TRUE(std::filesystem::is_regular_file(env.DataFile("slot1")));
  EXPECT_FALSE(std::filesystem::exists(env.DataFile("save")));
  EXPECT_TRUE(MyUtil::hasSaveFile());
  MyUtil::DeleteSaveFile(MyData::Instance().SAVE_DATA_FILE_NAME);
  EXPECT_FALSE(MyUtil::hasSaveFile());
}

TEST(SaveFileRestore, ALoadedSaveRestoresItsRecordsIntoANewScene) {
  WorldEnv env;
  // The scene owns this object, so the pointer is good only until the scene is replaced further
  // down. The records need a new holder after that.
  Transform* holder = &env.scene().CreateGameObject("Map")->transform;
  auto m = std::make_shared<MainMapData>();
  m->AddRole(std::make_shared<Role>("Player", Vec3(-3, 0, 0), holder));
  m->AddRole(std::make_shared<Role>("Wolf", Vec3(1, 2, 0), holder));
  // The Wolf was added second, so it is index 1 here and after the load. An hp of 17 is unlikely
  // to be a default, so finding it later shows that the saved value was used.
  m->roles[1]->hp = 17;
  m->AddItem(std::make_shared<Item>("Bread", Vec3(0, 4, 0), holder));
  SaveData::Instance().UpdataMainMapData(m);
  MyUtil::SaveSaveData();

  env.engine().scenes.LoadNow("World");  // the old objects go
  MyUtil::LoadSaveData();
  auto loaded = SaveData::Instance().GetMainMapDataByXY(0, 0);
  ASSERT_TRUE(loaded);
  // A different object proves that the map was built from the file and is not the one still held
  // by this test.
  ASSERT_NE(loaded, m);
  Transform* newHolder = &env.scene().CreateGameObject("Map")->transform;
  // A loaded role has data but no engine object; InitRole creates it under the new holder. The
  // saved hp is passed along with the name and position so that the role comes back with it.
  for (auto& r : loaded->roles) ASSERT_TRUE(r->InitRole(r->name, r->position, newHolder, r->hp)) << r->name;
  for (auto& i : loaded->items) ASSERT_TRUE(i->InitItem(i->name, i->position, newHolder)) << i->name;
  // Ties the two sides together: the player found through the map's records has to be the very
  // object found by name in the scene.
  EXPECT_EQ(loaded->GetPlayer(), env.scene().Find("Player"));
  EXPECT_EQ(loaded->roles[1]->hp, 17);
  EXPECT_EQ(loaded->roles[1]->go->transform.position(), Vec3(1, 2, 0));
  EXPECT_EQ(loaded->items[0]->go->name, "Bread");
  EXPECT_EQ(loaded->items[0]->go->transform.parent(), newHolder);
}

}  // namespace
}  // namespace fc
