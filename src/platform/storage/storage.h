#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/lasting.h"

namespace fc {

// What reading one file found. Reads never block (a FIFO is refused, not opened for a
// writer) and never read more than their cap.
enum class FileRead {
  kOk,
  kMissing,     // nothing at that name
  kNotRegular,  // a directory, a FIFO, a device, or a link where none is taken
  kTooLarge,
  kUnreadable,  // no permission, an I/O error, or it changed while being read
};

// Reads a regular file of at most maxBytes into `out`. With followLinks false a symbolic link
// at the last part of the path is refused (kNotRegular). With kUnreadable, *error (if given)
// holds the errno that stopped the read (EIO for a file that changed while being read).
FileRead ReadRegularFile(const std::filesystem::path& path, size_t maxBytes, bool followLinks, std::string& out,
                         int* error = nullptr);

// Whether this process holds its data folder (Storage::LockDataDir).
enum class FolderLock {
  kHeld,          // ours until the Storage goes or the process ends
  kHeldElsewhere, // another process holds it
  kUnavailable,   // no lock file can be made there (read-only, no permission, no locks)
};

// Files in the app data folder. Every write goes to a temporary file in the same folder, is
// flushed and fsynced, then renamed over the old one, so a crash never leaves half a file.
class Storage {
 public:
  explicit Storage(std::filesystem::path dataDir = {});
  // $XDG_DATA_HOME/farcorner (when absolute), else <home>/.local/share/farcorner; empty when
  // no home can be found, never a folder relative to where the game was started.
  static std::filesystem::path DefaultDataDir();
  // $HOME when it is absolute, else the user's home from the password database, else empty.
  static std::filesystem::path HomeDir();
  const std::filesystem::path& dataDir() const { return dir_; }
  // A new folder: a lock held on the old one is let go.
  void SetDataDir(std::filesystem::path dir) {
    lock_.reset();
    dir_ = std::move(dir);
  }

  // One writer per data folder: an flock on the file kLockFileName in it, held while this
  // Storage (or a copy of it) lives. The kernel drops it when the process ends, however it
  // ends, so a crash leaves no stale lock. Makes the folder when there is none. In a browser
  // the lock is always granted (one tab plays at a time by the page's own lock).
  FolderLock LockDataDir();
  bool holdsLock() const { return lock_ != nullptr; }
  static constexpr const char* kLockFileName = "lock";

  // A bare file name: not empty, no separator, not "." or "..".
  static bool IsPlainFileName(const std::string& name);
  bool WriteAtomic(const std::string& fileName, std::string_view content);
  // Nothing when missing, not a regular file (links included), unreadable or larger than
  // maxBytes.
  std::optional<std::string> Read(const std::string& fileName, size_t maxBytes = 16u << 20);
  // The same, saying what was found (and with kUnreadable, the errno in *error).
  FileRead Read(const std::string& fileName, size_t maxBytes, std::string& out, int* error = nullptr);
  bool Exists(const std::string& fileName) const;
  // Whether anything at all (a file, a folder, a link) stands at that name.
  bool Present(const std::string& fileName) const;
  bool Remove(const std::string& fileName);
  // Which file stands at a name: equal identities are the same, unchanged file.
  struct Identity {
    bool valid = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0;
    friend bool operator==(const Identity&, const Identity&) = default;
  };
  Identity IdentityOf(const std::string& fileName) const;
  // Renames one file of the folder over another and makes the rename durable.
  bool Rename(const std::string& from, const std::string& to);
  // Writes `content` as fileName the atomic way; before the new file takes the name, the file
  // standing there (if any, and if keepOld) is renamed to backupName. Each rename is synced,
  // so after a crash at any moment fileName or backupName holds a whole file.
  bool WriteAtomicKeeping(const std::string& fileName, const std::string& backupName, bool keepOld,
                          std::string_view content);
  std::filesystem::path PathOf(const std::string& fileName) const { return dir_ / fileName; }

  // Atomic write to any path (used by tests and the crash-safety check).
  static bool WriteFileAtomic(const std::filesystem::path& path, std::string_view content);

  // Every write of this store fails while this is set (tests of a failing disk where none
  // can be had).
  void FailWritesForTest(bool fail) { failWrites_ = fail; }

  // Called after each write, rename or removal of this store that changed its folder, once
  // the change is durable there, after Lasting has numbered it (lasting.h); nullptr removes it.
  void SetOnChanged(void (*hook)()) { onChanged_ = hook; }

  // This folder's changes and what became of them (lasting.h).
  Lasting::Record& lasting() { return lasting_; }

 private:
  void Changed();
  std::filesystem::path dir_;
  bool failWrites_ = false;
  void (*onChanged_)() = nullptr;
  Lasting::Record lasting_;
  std::shared_ptr<const int> lock_;  // the open lock file; closing it lets the lock go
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
