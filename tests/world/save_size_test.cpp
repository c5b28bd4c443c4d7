// What the game writes it reads back: no save passes the reader's size limit, the settings
// keep a whole world's save within it, and walls load wherever the building may stand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"
#include "support/game_harness.h"
#include "world/main_map_data.h"
#include "world/my_data.h"
#include "world/records.h"
#include "world/save_data.h"
#include "world/save_file.h"
#include "support/record_builders.h"

namespace fc {
namespace {

using test::Rec;
using test::RoleRec;

// A save of one map holding one item whose name makes the whole text `bytes` long.
SaveData SaveOfLength(size_t bytes) {
  SaveData s;
  auto m = std::make_shared<MainMapData>();
  m->AddItem(Rec<Item>("x", Vec3()));
  s.mainMapDatas.push_back(m);
  const size_t base = SaveFile::ToJson(s)->size();
  m->items[0]->name = std::string(1 + bytes - base, 'x');
  return s;
}

TEST(SaveSize, TheWriterStopsExactlyWhereTheReaderDoes) {
  const SaveData atLimit = SaveOfLength(SaveFile::kMaxBytes);
  const std::optional<std::string> text = SaveFile::ToJson(atLimit);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->size(), SaveFile::kMaxBytes);
  EXPECT_NE(SaveFile::FromJson(*text, 7, 10), nullptr) << "the largest text written is read";

  EXPECT_FALSE(SaveFile::ToJson(SaveOfLength(SaveFile::kMaxBytes + 1))) << "one byte more is not written";
}

// The fullest map the rules can make on the far corner of the world, every list at its most,
// every name and tag at the length the bound allows for, every number at its widest.
std::shared_ptr<MainMapData> FullestMap(const MyData& d) {
  const std::string name(SaveFile::kNameBytes, 'n');
  const int cols = d.mainMapCols, rows = d.mainMapRows, offset = d.mainMapYOffset;
  const int minX = -(cols / 2), minY = offset - rows / 2;
  const Vec3 corner(static_cast<float>(minX), static_cast<float>(minY), 0);
  const int wide = std::numeric_limits<int>::min();
  const int difficulty = d.mapSizeX + d.mapSizeY - 1;
  // The building fills its corner ranges; doors and windows stand around it, as many as are
  // drawn (a door for each part of the building too), but one a cell at most.
  const int cornerMinX = -(cols - 1) / 2 + 1, cornerMaxX = (cols - 1) / 2 - 1;
  const int cornerMinY = 3 - offset - rows / 2, cornerMaxY = offset + rows / 2 - 2;
  const int building = (cornerMaxX - cornerMinX + 1) * (cornerMaxY - cornerMinY + 1);
  const int wallRows = std::max(minY + rows - 1, cornerMaxY + 1) - std::min(minY, cornerMinY - 1) + 1;
  const int openings = std::min(cols * wallRows,
                                std::max(1, static_cast<int>(d.maxCountDoorRatio * static_cast<float>(building))) +
                                    std::max(1, static_cast<int>(d.maxCountWindowRatio * static_cast<float>(building))) +
                                    std::max(1, d.maxBuildingSquareCount));
  auto m = std::make_shared<MainMapData>();
  m->xInMap = d.mapSizeX - 1;
  m->yInMap = d.mapSizeY - 1;
  for (int i = 0; i < 3; ++i) m->AddWeather(Rec<Weather>(name, corner, wide));
  for (int i = 0; i < cols; ++i)
    for (int j = 0; j < rows; ++j)
      m->AddFloor(Rec<Floor>(name, Vec3(static_cast<float>(minX + i), static_cast<float>(minY + j), 0), wide));
  for (int x = cornerMinX; x <= cornerMaxX; ++x)
    for (int y = cornerMinY; y <= cornerMaxY; ++y) m->AddWall(Rec<Wall>(name, Vec3Int(x, y, 0), wide));
  for (int i = 0; i < openings; ++i) m->AddWall(Rec<Wall>(name, Vec3Int(cornerMinX - 1, cornerMinY - 1, 0), wide));
  m->AddRole(RoleRec("Player", "Player", corner, wide, SaveFile::kMaxRoleHp));
  for (int i = 0; i < std::min(difficulty / 4, cols * rows - 1); ++i)
    m->AddRole(RoleRec(name, name, corner, wide, SaveFile::kMaxRoleHp));
  for (int i = 0; i < 5; ++i) m->AddLandmark(Rec<Landmark>(name, corner, wide));
  for (int i = 0; i < 3; ++i) m->AddItem(Rec<Item>(name, corner, wide));
  return m;
}

// The settings check's bound is a true bound of the text: the fullest map of grids it
// accepts, in the largest world it accepts them in, takes no more than it allows for, and
// saves and loads back; so does a whole world of them on the default grid.
TEST(SaveSize, TheFullestMapsTheSettingsAllowStayWithinTheBoundAndLoad) {
  struct Case {
    int cols, rows, offset, worldX;
    float openings;
    bool wholeWorld;
  };
  for (const Case& c : {Case{63, 64, 1, 1, 0.1f, false}, Case{63, 64, 32, 2, 0.1f, false},
                        Case{21, 24, 2, 1, 1.0f, false}, Case{3, 4, 1, 30, 0.1f, false},
                        Case{7, 10, 1, 7, 1.0f, true}}) {
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows) + " offset " + std::to_string(c.offset));
    MyData d;
    d.mainMapCols = c.cols;
    d.mainMapRows = c.rows;
    d.mainMapYOffset = c.offset;
    d.maxCountDoorRatio = d.maxCountWindowRatio = c.openings;
    // The tallest world the check accepts for this grid.
    d.mapSizeX = c.worldX;
    for (d.mapSizeY = 1; d.Validate().empty();) ++d.mapSizeY;
    --d.mapSizeY;
    ASSERT_GE(d.mapSizeY, 1);
    ASSERT_EQ(d.Validate(), "");

    SaveData s;
    s.nowLevelDifficulty = d.mapSizeX + d.mapSizeY - 1;
    s.nowPositionInMapIntX = d.mapSizeX - 1;
    s.nowPositionInMapIntY = d.mapSizeY - 1;
    const size_t bare = SaveFile::ToJson(s)->size();
    s.mainMapDatas.push_back(FullestMap(d));
    if (c.wholeWorld)
      for (int X = 0; X < d.mapSizeX; ++X)
        for (int Y = 0; Y < d.mapSizeY; ++Y) {
          if (X == d.mapSizeX - 1 && Y == d.mapSizeY - 1) continue;
          auto m = FullestMap(d);
          m->xInMap = X;
          m->yInMap = Y;
          m->roles[0]->name = m->roles[0]->tag = std::string(SaveFile::kNameBytes, 'n');
          s.mainMapDatas.push_back(m);
        }
    ASSERT_EQ(SaveFile::WhyUnplayable(s, d), "");
    const std::optional<std::string> text = SaveFile::ToJson(s);
    ASSERT_TRUE(text);
    if (c.wholeWorld)
      EXPECT_LE(text->size(), SaveFile::LargestText(d));
    else
      EXPECT_LE(text->size() - bare, SaveFile::LargestMapText(d));
    std::string why;
    ASSERT_NE(SaveFile::FromJson(*text, d, &why), nullptr) << why;
  }
}

// Past an offset of 1 the building's corner ranges reach below the floor grid: walls, doors
// and windows may stand there and load; nothing else may, and no wall beyond the reach.
TEST(SaveSize, WallsLoadWhereTheBuildingReachesAndNoFurther) {
  struct Case {
    int offset;
    int y;  // of the one record
    const char* list;
    bool loads;
  };
  // 7 x 10 cells: with offset 2 the floor's rows run from -3 up to 6 and the corners from
  // -4 (so doors from -5) up to 5; with offset 3 the floor from -2, the corners from -5.
  const Case cases[] = {
      {2, -5, "walls", true},  {2, -6, "walls", false}, {2, 6, "walls", true},  {2, 7, "walls", false},
      {2, -4, "items", false}, {2, -3, "items", true},  {3, -6, "walls", true}, {3, -7, "walls", false},
      {1, -4, "walls", true},  {1, -5, "walls", false}, {0, -5, "walls", true}, {0, -6, "walls", false},
  };
  for (const Case& c : cases) {
    MyData d;
    d.mainMapYOffset = c.offset;
    d.mainMapRows = c.offset == 0 ? 11 : 10;
    ASSERT_EQ(d.Validate(), "");
    const std::string text = std::string(R"({"mainMapDatas":[{")") + c.list + R"(":[{"position":{"x":0,"y":)" +
                             std::to_string(c.y) + R"(,"z":0}}]}]})";
    std::string why;
    EXPECT_EQ(SaveFile::FromJson(text, d, &why) != nullptr, c.loads)
        << c.list << " at y " << c.y << " with offset " << c.offset << ": " << why;
  }
}

// Through the game: a world grown past what the reader takes is refused when saved, as a save
// that does not reach the disk is, and the old save stays whole.
TEST(SaveSize, SavingAWorldTooLargeToReadShowsTheRefusalAndKeepsTheOldSave) {
  test::GameHarness h{5};
  h.Load("Main");
  ASSERT_TRUE(h.WaitIdle(10));
  Text* tip = h.gm()->tipText->GetComponent<Text>();
  auto tipShown = [&] { return h.gm()->tipText->activeInHierarchy(); };
  auto refusedMark = [&]() -> GameObject* {
    GameObject* button = h.Find("SaveGameButton");
    Transform* mark = button ? button->transform.Find("RefusedMark") : nullptr;
    return mark ? mark->gameObject() : nullptr;
  };

  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("SaveGameButton"));
  ASSERT_EQ(tip->text, "保存成功");
  h.Step(110);
  ASSERT_FALSE(tipShown());
  const std::filesystem::path file = h.engine().storage.PathOf("save");
  auto read = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string old = read();
  ASSERT_FALSE(old.empty());

  // Every other map of the world visited, each record named at length: a save the rules let
  // through in every other way, but past the reader's limit.
  SaveData& save = SaveData::Instance();
  const MyData& d = MyData::Instance();
  const std::string name(3600, 'n');
  for (int X = 0; X < d.mapSizeX; ++X)
    for (int Y = 0; Y < d.mapSizeY; ++Y) {
      if (save.HasMainMapDataByXY(X, Y)) continue;
      auto m = std::make_shared<MainMapData>();
      m->xInMap = X;
      m->yInMap = Y;
      for (int i = 0; i < d.mainMapCols; ++i)
        for (int j = 0; j < d.mainMapRows; ++j)
          m->AddFloor(Rec<Floor>(name, Vec3(static_cast<float>(i - d.mainMapCols / 2),
                                            static_cast<float>(j + d.mainMapYOffset - d.mainMapRows / 2), 0)));
      save.UpdataMainMapData(m);
    }
  ASSERT_EQ(SaveFile::WhyUnplayable(save), "");
  const int hp = h.gm()->HP();

  ASSERT_TRUE(h.Click("MenuButton"));
  ASSERT_TRUE(h.Click("SaveGameButton"));
  EXPECT_FALSE(tipShown()) << "no success tip";
  ASSERT_NE(refusedMark(), nullptr);
  EXPECT_TRUE(refusedMark()->activeInHierarchy());
  EXPECT_EQ(read(), old) << "the old save is whole";
  EXPECT_EQ(h.gm()->HP(), hp) << "the game in hand is untouched";

  // A world that fits again saves.
  save.mainMapDatas.resize(1);
  h.Step(40);
  ASSERT_TRUE(h.Click("SaveGameButton"));
  EXPECT_EQ(tip->text, "保存成功");
  EXPECT_EQ(read(), SaveFile::ToJson(save).value());
}

}  // namespace
}  // namespace fc
