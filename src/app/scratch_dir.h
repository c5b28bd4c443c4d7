#pragma once
#include <filesystem>
#include <memory>
#include <string>

namespace fc::app {

// A private folder of our own for a tool run (the bot, a screenshot), so that it never reads
// or writes the player's data folder. Removed with the object; only ever the folder it made.
class ScratchDir {
 public:
  // Under $TMPDIR when that is a writable folder, else under `fallback`. Nothing (with the
  // reason in *error) when neither works.
  static std::unique_ptr<ScratchDir> Make(std::string* error, const std::filesystem::path& fallback = "/tmp");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  explicit ScratchDir(std::filesystem::path p) : path_(std::move(p)) {}
  std::filesystem::path path_;
};

}  // namespace fc::app
