#pragma once
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/scene/object_ref.h"

namespace fc {

class CreateAssetMenuWeather;
class Transform;

// One sign of the weather row of a map. Owned by its map record; links to its definition (owned by the resource
// store) and its scene object (held weakly: after a scene load `go` and `holder` resolve to
// nullptr until the next Init). Only `path`, `position`, `name` and `ID` are saved.
//
// Init looks the definition up in the folder `path` and returns this record, or nullptr and
// leaves the record unchanged when there is none (or `fileName` is not a plain name). The
// scene object is named after the definition's `name` in every form. A definition without an
// object template fills the record but places nothing. Initialising again does not remove the
// earlier scene object.
class Weather {
 public:
  std::string path;
  Vec3 position;
  std::shared_ptr<const CreateAssetMenuWeather> WeatherData;
  ObjectRef go;
  ObjectRef holder;
  std::string name;
  int ID = 0;

  static constexpr const char* kFolder = "WeathersData";

  // Each constructor sets `path` and a zero `position`, then runs the matching Init and
  // ignores its result: a failed lookup leaves a blank record.
  Weather();
  Weather(const std::string& fileName, Vec3 pos, Transform* mapHolder);
  Weather(const std::string& fileName, Vec3 pos);
  explicit Weather(const std::string& fileName);
  Weather(int id, Vec3 pos, Transform* mapHolder);
  Weather(int id, Vec3 pos);
  explicit Weather(int id);

  // The forms with `mapHolder` store it in `holder`; the others leave `holder` as it was. The
  // forms without `pos` use the current `position`.
  Weather* InitWeather(const std::string& fileName, Vec3 pos, Transform* mapHolder);
  Weather* InitWeather(const std::string& fileName, Vec3 pos);
  Weather* InitWeather(const std::string& fileName);
  Weather* InitWeather(int id, Vec3 pos, Transform* mapHolder);
  Weather* InitWeather(int id, Vec3 pos);
  Weather* InitWeather(int id);

  // Removes the scene object (at the end of the frame) and blanks the record.
  void Destroy();

 private:
  std::shared_ptr<const CreateAssetMenuWeather> FindWeatherByFileName(const std::string& fileName) const;
  std::shared_ptr<const CreateAssetMenuWeather> FindWeatherById(int id) const;
  Weather* Apply(std::shared_ptr<const CreateAssetMenuWeather> def, Vec3 pos, Transform* mapHolder, bool setHolder);
};

}  // namespace fc
