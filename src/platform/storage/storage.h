#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace fc {

// Files in the app data folder. Every write goes to a temporary file in the same folder, is
// flushed and fsynced, then renamed over the old one, so a crash never leaves half a file.
class Storage {
 public:
  explicit Storage(std::filesystem::path dataDir = {});
  // $XDG_DATA_HOME/farcorner, else ~/.local/share/farcorner.
  static std::filesystem::path DefaultDataDir();
  const std::filesystem::path& dataDir() const { return dir_; }
  void SetDataDir(std::filesystem::path dir) { dir_ = std::move(dir); }

  // A bare file name: not empty, no separator, not "." or "..".
  static bool IsPlainFileName(const std::string& name);
  bool WriteAtomic(const std::string& fileName, std::string_view content);
  // Nothing when missing, unreadable or larger than maxBytes.
  std::optional<std::string> Read(const std::string& fileName, size_t maxBytes = 16u << 20);
  bool Exists(const std::string& fileName) const;
  bool Remove(const std::string& fileName);
  std::filesystem::path PathOf(const std::string& fileName) const { return dir_ / fileName; }

  // Atomic write to any path (used by tests and the crash-safety check).
  static bool WriteFileAtomic(const std::filesystem::path& path, std::string_view content);

 private:
  std::filesystem::path dir_;
};

// The preference store: string keys in a small JSON file beside the save, rewritten
// atomically on every change.
class PlayerPrefs {
 public:
  static bool HasKey(const std::string& key);
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  static void SetString(const std::string& key, const std::string& value);
  static void DeleteKey(const std::string& key);

  void Bind(Storage* storage);
  bool Has(const std::string& key);
  std::string Get(const std::string& key, const std::string& fallback);
  void Set(const std::string& key, const std::string& value);
  void Delete(const std::string& key);
  static constexpr const char* kFileName = "prefs.json";

 private:
  void EnsureLoaded();
  void Write();
  Storage* storage_ = nullptr;
  bool loaded_ = false;
  std::map<std::string, std::string> values_;
};

}  // namespace fc
