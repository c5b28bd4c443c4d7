/*
 * Reads typed members out of a JSON object, checking type and range before a target is written.
 * Readers return the object itself so calls can be chained, and share one error string that keeps
 * the first fault. A caller therefore reads everything, then checks ok() once. The JSON is held by
 * reference and must outlive the reader.
 */
#include "world/json_fields.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace fc {

bool JsonToInt32(const nlohmann::json& v, int& out) {
  // Unsigned comes first because is_number_integer() is also true for unsigned values. Read as
  // int64_t, 18446744073709551615 would turn into -1 and pass the range check below.
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    out = static_cast<int>(u);
    return true;
  }
  if (v.is_number_integer()) {
    const int64_t i = v.get<int64_t>();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int>(i);
    return true;
  }
  // Numbers written with a fraction or exponent end here, so 1.0 is refused.
  return false;
}

bool JsonToFloat(const nlohmann::json& v, float& out) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  // Tested as a double, before the cast: 1e39 is finite here but beyond the largest float, about
  // 3.4e38.
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
  out = static_cast<float>(d);
  return true;
}

JsonFields::JsonFields(const nlohmann::json& object, std::string where) : j_(object), where_(std::move(where)) {
  // The fault is recorded at once, and Member then finds nothing, so later reads leave their
  // targets alone.
  if (!j_.is_object()) Fail("is not a JSON object");
}

const nlohmann::json* JsonFields::Member(const char* key) const {
  if (!j_.is_object()) return nullptr;
  auto it = j_.find(key);
  // Points into the caller's JSON. A member set to null is still found, so the typed readers
  // report it as a wrong type.
  return it == j_.end() ? nullptr : &*it;
}

void JsonFields::Fail(const std::string& why) {
  if (error_.empty()) error_ = where_ + " " + why;
}

void JsonFields::FailWith(const std::string& message) {
  if (error_.empty()) error_ = message;
}

JsonFields& JsonFields::Int(const char* key, int& out) {
  if (const nlohmann::json* v = Member(key)) {
    int value = 0;
    if (JsonToInt32(*v, value))
      out = value;
    else
      Fail(std::string("member \"") + key + "\" is not a whole number of 32 bits");
  }
  return *this;
}

JsonFields& JsonFields::IntIn(const char* key, int& out, int lo, int hi) {
  // Starts from the target's current value, so a missing member has its default range-checked: a
  // `maxHp` left out stays 0, and with bounds from 1 that is a fault.
  int value = out;
  const std::string before = error_;
  Int(key, value);
  // A new error means Int has just refused the member. If an older fault hides that, `value` still
  // equals `out`, so the target keeps its value either way.
  if (error_ != before) return *this;
  if (value < lo || value > hi)
    Fail(std::string("member \"") + key + "\" must be " + std::to_string(lo) + " to " + std::to_string(hi));
  else
    out = value;
  return *this;
}

JsonFields& JsonFields::Float(const char* key, float& out) {
  if (const nlohmann::json* v = Member(key)) {
    float value = 0;
    if (JsonToFloat(*v, value))
      out = value;
    else
      Fail(std::string("member \"") + key + "\" is not a finite number");
  }
  return *this;
}

JsonFields& JsonFields::Bool(const char* key, bool& out) {
  if (const nlohmann::json* v = Member(key)) {
    if (v->is_boolean())
      out = v->get<bool>();
    else
      Fail(std::string("member \"") + key + "\" is not true or false");
  }
  return *this;
}

JsonFields& JsonFields::String(const char* key, std::string& out) {
  if (const nlohmann::json* v = Member(key)) {
    if (v->is_string())
      out = v->get<std::string>();
    else
      Fail(std::string("member \"") + key + "\" is not a string");
  }
  return *this;
}

}  // namespace fc
