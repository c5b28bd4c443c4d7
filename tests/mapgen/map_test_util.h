/*
 * Turns map records into plain values that tests can compare: cells, names, tags and one text for
 * a whole map. The list helpers keep record order, so comparing their results also checks the
 * order of creation. The cell helpers answer questions about building shapes.
 */
#pragma once
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/resources/resources.h"
#include "world/create_asset_menu_item.h"
#include "world/main_map_data.h"

namespace fc::test {

// Dropping z lets scene positions and tile cells be compared as the same type.
inline Vec2 Cell(Vec3 p) { return {p.x, p.y}; }
inline Vec2 Cell(Vec3Int p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

// Works for any record type whose position is one of the two types that Cell accepts.
template <class R>
std::vector<Vec2> Cells(const std::vector<std::shared_ptr<R>>& list) {
  std::vector<Vec2> out;
  for (const auto& r : list) out.push_back(Cell(r->position));
  return out;
}

template <class R>
std::vector<std::string> Names(const std::vector<std::shared_ptr<R>>& list) {
  std::vector<std::string> out;
  for (const auto& r : list) out.push_back(r->name);
  return out;
}

// Everything a save keeps of a map, one record a line, lists in record order.
inline std::string Describe(const MainMapData& m) {
  std::ostringstream o;
  o << "map " << m.xInMap << ',' << m.yInMap << '\n';
  auto pos = [&](Vec3 p) { o << p.x << ',' << p.y << ',' << p.z; };
  // The commas join three writes into the single statement that the loop repeats.
  for (const auto& r : m.weathers) o << "weather " << r->name << ' ', pos(r->position), o << '\n';
  for (const auto& r : m.floors) o << "floor " << r->name << ' ', pos(r->position), o << '\n';
  for (const auto& r : m.walls)
    o << "wall " << r->name << ' ' << r->position.x << ',' << r->position.y << ',' << r->position.z << '\n';
  // Tag and HP are written as well, so a wounded enemy changes the text.
  for (const auto& r : m.roles) o << "role " << r->name << ' ' << r->tag << ' ' << r->hp << ' ', pos(r->position), o << '\n';
  for (const auto& r : m.landmarks) o << "landmark " << r->name << ' ', pos(r->position), o << '\n';
  for (const auto& r : m.items) o << "item " << r->name << ' ', pos(r->position), o << '\n';
  return o.str();
}

// The tag of an item record's definition ("Food", "Cure"), empty when it has none.
inline std::string ItemTag(const std::string& name) {
  // The record's name is the key: "Apple" is looked up as "ItemsData/Apple".
  auto def = Resources::Load<CreateAssetMenuItem>("ItemsData/" + name);
  return def ? def->tag : std::string();
}

inline bool Contains(const std::vector<Vec2>& list, Vec2 c) {
  for (Vec2 v : list)
    if (v == c) return true;
  return false;
}

// Returns 0 to 4; diagonal cells and c itself do not count.
inline int OrthogonalNeighboursIn(const std::vector<Vec2>& list, Vec2 c) {
  int n = 0;
  for (Vec2 d : {Vec2(0, 1), Vec2(-1, 0), Vec2(1, 0), Vec2(0, -1)})
    if (Contains(list, c + d)) ++n;
  return n;
}

}  // namespace fc::test
