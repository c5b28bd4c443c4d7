#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace fc {

// Typed reads of the members of one JSON object, for data assets and the save file. A member
// that is missing leaves its target as it was; a member of the wrong type (or a number out of
// range for its target) leaves it too and records the first fault, so a reader can read every
// member and then ask once whether the object was sound.
class JsonFields {
 public:
  // `where` names the object in fault messages ("MyData", "roles[2]").
  JsonFields(const nlohmann::json& object, std::string where);

  // Whole numbers that fit a signed 32-bit int; fractions are a fault.
  JsonFields& Int(const char* key, int& out);
  // The same, within lo to hi (the bounds that keep sums of it inside int).
  JsonFields& IntIn(const char* key, int& out, int lo, int hi);
  // Any finite number that fits a 32-bit float.
  JsonFields& Float(const char* key, float& out);
  JsonFields& Bool(const char* key, bool& out);
  JsonFields& String(const char* key, std::string& out);
  // The member itself, or nullptr when it is missing.
  const nlohmann::json* Member(const char* key) const;

  // Records "<where> <why>" as the fault, unless there is one already.
  void Fail(const std::string& why);
  // Records a message that already names its place (a nested object's fault).
  void FailWith(const std::string& message);
  bool ok() const { return error_.empty(); }
  // The first fault, naming the object and the member; empty when sound.
  const std::string& error() const { return error_; }
  const std::string& where() const { return where_; }

 private:
  const nlohmann::json& j_;
  std::string where_;
  std::string error_;
};

// Whether a JSON number is a whole number that fits a signed 32-bit int (1.0 is not: ints
// are written as JSON integers).
bool JsonToInt32(const nlohmann::json& v, int& out);
// Whether a JSON number is finite and fits a 32-bit float.
bool JsonToFloat(const nlohmann::json& v, float& out);

}  // namespace fc
