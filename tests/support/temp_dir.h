#pragma once
#include <filesystem>
#include <string>

namespace fc::test {

// A fresh folder under the system temp dir, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The shipped assets linked into a fresh folder, with the root file `file` written as `bytes`
// in place of the shipped one.
class ShippedAssetsWith {
 public:
  ShippedAssetsWith(const std::string& file, const std::string& bytes);
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

// Everything left to read from `fd` (a pipe from a forked child), which is closed after.
std::string ReadToEndAndClose(int fd);

}  // namespace fc::test
