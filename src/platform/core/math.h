/*
 * Plain value types for float vectors, integer triples and colours, with component-wise float
 * arithmetic and exact comparison.
 */
#pragma once
#include <cmath>
#include <cstdint>

namespace fc {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  // No tolerance: results that differ by rounding are unequal, and a NaN component makes a vector
  // unequal even to itself.
  friend constexpr bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
  friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  // Skips the square root, so compare it with a squared distance: (3, 4) gives 25 where Magnitude
  // gives 5.
  float SqrMagnitude() const { return x * x + y * y; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Magnitude(); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Implicit on purpose of mixing: a Vec2 plus a Vec3 is a Vec3 sum with z 0 for the first. The
  // way back is xy(), which drops z.
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
  constexpr Vec2 xy() const { return {x, y}; }
  friend constexpr bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
  friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).Magnitude(); }
};

struct Vec3Int {
  int32_t x = 0, y = 0, z = 0;
  constexpr Vec3Int() = default;
  constexpr Vec3Int(int32_t x_, int32_t y_, int32_t z_ = 0) : x(x_), y(y_), z(z_) {}
  friend constexpr bool operator==(Vec3Int a, Vec3Int b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
  // Orders by x, then y, then z, in agreement with ==, so it can key a std::map: (1, 9, 0) comes
  // before (2, 0, 0).
  friend constexpr bool operator<(Vec3Int a, Vec3Int b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
  }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace fc
