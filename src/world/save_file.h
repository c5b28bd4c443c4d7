#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fc {

class SaveData;
class MyData;

// The text of the save file: the world save as one compact JSON object (UTF-8, no byte-order
// mark), members named and ordered as the fields. Positions are written as the exact value of
// their floats, so every position (whole-numbered or not) reads back bit for bit. A role's
// links "RoleData", "go" and "holder" are written as {"instanceID":0} and ignored on reading.
class SaveFile {
 public:
  // Larger files are not read at all, and no larger text is written.
  static constexpr size_t kMaxBytes = size_t{16} << 20;
  // Deepest nesting of arrays and objects accepted; a sound save needs 6.
  static constexpr int kMaxDepth = 16;
  // No role the rules make has more HP (the settings and definitions are held below it).
  static constexpr int kMaxRoleHp = 1000000;

  // The text, or nothing when it cannot be formed (a string that is not UTF-8) or would be
  // longer than kMaxBytes: a save that would not be read back is not written.
  static std::optional<std::string> ToJson(const SaveData& data);

  // Names and tags of definitions up to this many bytes are what LargestText allows for.
  static constexpr size_t kNameBytes = 32;
  // The longest text one map record that the builder makes under these settings can take, in
  // any state of play, with names and tags of up to kNameBytes bytes.
  static uint64_t LargestMapText(const MyData& settings);
  // The same for a whole world's save, every map visited: the settings check holds it to
  // kMaxBytes, so the game never plays a world whose save it would refuse to write.
  static uint64_t LargestText(const MyData& settings);

  // A new world save with the file's values, or nullptr when the text is not a save the game
  // could have written in a world of these settings: empty, not JSON, larger than kMaxBytes
  // (or larger once written again), nested deeper than kMaxDepth, a member of the wrong type
  // or an array where an object belongs, an int outside 32 bits; stats outside 0 to 100, a
  // difficulty beyond 1 + X + Y of the far corner; a world position or map record outside the
  // world, two records of one world cell, more maps than the world or more records in a list
  // than a map has cells (walls: two a cell); a position that is not a whole cell of the map
  // grid at z 0 (weathers: the row above it; walls, doors and windows: also the cells below it
  // that the building's corner ranges reach); a role named "Player" but not tagged so or the
  // other way round, a player role on a map other than the world position's or two on it, a
  // role with more HP than kMaxRoleHp; an arrow at the edge of the world; or a record whose
  // `path` or `name` is not a plain name (a crafted save must not make the game open other
  // files). Roles without HP (struck dead just before a save) are left out. Missing members
  // take the values of a new world save (records: of a blank record); every list is present
  // afterwards. `why`, when given, gets the reason of a refusal (the game itself says nothing).
  static std::shared_ptr<SaveData> FromJson(std::string_view text, const MyData& settings,
                                            std::string* why = nullptr);
  // In the settings (MyData::Instance()), with the world size given.
  static std::shared_ptr<SaveData> FromJson(std::string_view text, int mapSizeX, int mapSizeY,
                                            std::string* why = nullptr);
  // In the settings (MyData::Instance()).
  static std::shared_ptr<SaveData> FromJson(std::string_view text, std::string* why = nullptr);

  // Why FromJson would refuse this save once written (the rules above past the JSON text),
  // or empty when it loads; roles without HP count as left out.
  static std::string WhyUnplayable(const SaveData& data, const MyData& settings);
  static std::string WhyUnplayable(const SaveData& data);

  // Whether arrays and objects nest at most `maxDepth` deep (strings are skipped, so brackets
  // inside them do not count). Cheap enough to run before parsing.
  static bool NestingWithin(std::string_view text, int maxDepth);
};

}  // namespace fc
