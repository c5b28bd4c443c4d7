/*
 * Turns a weather definition, looked up by file name or ID, into a filled record and an object
 * spawned in the scene. The constructors run the matching Init, and every Init form ends in Apply,
 * which does nothing but return nullptr when the lookup fails. Destroy removes the spawned object
 * and resets the record.
 */
#include "world/weather.h"

#include "world/create_asset_menu_weather.h"
#include "world/record_support.h"

namespace fc {

// The other constructors delegate here first because the lookups read path.
Weather::Weather() : path(kFolder) {}
Weather::Weather(const std::string& fileName, Vec3 pos, Transform* mapHolder) : Weather() {
  InitWeather(fileName, pos, mapHolder);
}
Weather::Weather(const std::string& fileName, Vec3 pos) : Weather() { InitWeather(fileName, pos); }
Weather::Weather(const std::string& fileName) : Weather() { InitWeather(fileName); }
Weather::Weather(int id, Vec3 pos, Transform* mapHolder) : Weather() { InitWeather(id, pos, mapHolder); }
Weather::Weather(int id, Vec3 pos) : Weather() { InitWeather(id, pos); }
Weather::Weather(int id) : Weather() { InitWeather(id); }

Weather* Weather::Apply(std::shared_ptr<const CreateAssetMenuWeather> def, Vec3 pos, Transform* mapHolder,
                        bool setHolder) {
  if (!def) return nullptr;
  position = pos;
  WeatherData = def;
  go = record_detail::Spawn(def->go.get(), position, mapHolder, def->name);
  // The forms without mapHolder pass false, so a holder set earlier stays; passing a null
  // mapHolder explicitly still overwrites it.
  if (setHolder) holder = record_detail::RefOf(mapHolder);
  name = def->name;
  ID = def->weatherID;
  return this;
}

Weather* Weather::InitWeather(const std::string& fileName, Vec3 pos, Transform* mapHolder) {
  return Apply(FindWeatherByFileName(fileName), pos, mapHolder, true);
}
Weather* Weather::InitWeather(const std::string& fileName, Vec3 pos) {
  return Apply(FindWeatherByFileName(fileName), pos, nullptr, false);
}
Weather* Weather::InitWeather(const std::string& fileName) {
  return Apply(FindWeatherByFileName(fileName), position, nullptr, false);
}
Weather* Weather::InitWeather(int id, Vec3 pos, Transform* mapHolder) {
  return Apply(FindWeatherById(id), pos, mapHolder, true);
}
Weather* Weather::InitWeather(int id, Vec3 pos) { return Apply(FindWeatherById(id), pos, nullptr, false); }
Weather* Weather::InitWeather(int id) { return Apply(FindWeatherById(id), position, nullptr, false); }

void Weather::Destroy() {
  // Needs go as it stands, so it runs before the reference is reset below. The path is kept, which
  // lets a later Init on this record look up definitions again.
  record_detail::DestroyObject(go);
  position = Vec3();
  WeatherData = nullptr;
  go = ObjectRef();
  holder = ObjectRef();
  name.clear();
  ID = 0;
}

// Searches under the record's current path, not kFolder itself, so a changed path changes what is
// found.
std::shared_ptr<const CreateAssetMenuWeather> Weather::FindWeatherByFileName(const std::string& fileName) const {
  return record_detail::FindByFileName<CreateAssetMenuWeather>(path, fileName);
}

std::shared_ptr<const CreateAssetMenuWeather> Weather::FindWeatherById(int id) const {
  return record_detail::FindById<CreateAssetMenuWeather>(path, id,
                                                         [](const CreateAssetMenuWeather& d) { return d.weatherID; });
}

}  // namespace fc
