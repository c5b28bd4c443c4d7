/*
 * Stores the files of one data folder by plain name. New content goes to a synced temporary that
 * is then renamed, so a half-written file does not take the real name; changes made by name are
 * numbered in the storage's record and announced through a callback. Reads check type and size
 * before taking the content, and a lock file tells whether another holder has the folder.
 * Preferences sit on top as one JSON file, loaded on first use and rewritten when a value is set
 * or deleted.
 */
#include "platform/storage/storage.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/json_text.h"
#include "platform/storage/lasting.h"

namespace fc {

namespace fs = std::filesystem;

Storage::Storage(fs::path dataDir) : dir_(std::move(dataDir)) {}

fs::path Storage::HomeDir() {
  if (const char* h = std::getenv("HOME"); h && *h && fs::path(h).is_absolute()) return fs::path(h);
  // A relative or missing HOME would make the save follow the working folder: ask the
  // password database instead.
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  // pw_dir points into buf, so it is copied into a path before buf goes away.
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      fs::path(found->pw_dir).is_absolute())
    return fs::path(found->pw_dir);
  return {};
}

fs::path Storage::DefaultDataDir() {
  // A relative XDG_DATA_HOME is passed over like an empty one. With HOME at /home/u the fallback
  // is /home/u/.local/share/farcorner.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && fs::path(x).is_absolute())
    return fs::path(x) / "farcorner";
  const fs::path home = HomeDir();
  // Appending to an empty path would give a relative folder that depends on where the program was
  // started.
  if (home.empty()) return {};
  return home / ".local" / "share" / "farcorner";
}

// Keeps names inside the data folder: no separators and no dot names. A zero byte is refused
// because C calls would stop at it and open a different, shorter name.
bool Storage::IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

namespace {


// A short write is not an error; the part that went out is cut off and the rest is tried again, as
// is a call interrupted by a signal.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Syncs the folder's own entries, which is where a rename is recorded. It is best effort: a folder
// that cannot be opened is ignored.
void SyncFolder(const fs::path& dir) {
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// The temporary file of a write, fsynced and closed; empty when it could not be made whole.
fs::path WriteTemporary(const fs::path& path, std::string_view content, bool fail) {
  // Lets a caller force the failure path before anything touches the disk.
  if (fail) return {};
  std::error_code ec;
  fs::path dir = path.parent_path();
  // An error here is not looked at, because the open below fails if the folder is missing.
  if (!dir.empty()) fs::create_directories(dir, ec);
  std::random_device rd;
  fs::path tmp = path;
  // The process id in the name is what SweepDeadTemporaries later reads to tell whether the writer
  // is still running.
  tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(rd());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return {};
  bool ok = WriteAll(fd, content) && ::fsync(fd) == 0;
  // The close comes first in the expression so that it runs even when the write or the sync
  // failed.
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    ::unlink(tmp.c_str());
    return {};
  }
  return tmp;
}

}  // namespace

// The text is handed over only with kOk; on any other result out is empty. The error number is set
// only for kUnreadable.
FileRead ReadRegularFile(const fs::path& path, size_t maxBytes, bool followLinks, std::string& out, int* error) {
  out.clear();
  auto unreadable = [error](int why) {
    if (error) *error = why;
    return FileRead::kUnreadable;
  };
  // Non-blocking: a FIFO would otherwise wait for a writer forever.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    // ENOTDIR means that something along the path is not a folder, so the file cannot exist
    // either.
    if (errno == ENOENT || errno == ENOTDIR) return FileRead::kMissing;
    // With O_NOFOLLOW, a link as the last part of the path fails with ELOOP.
    if (errno == ELOOP) return FileRead::kNotRegular;
    return unreadable(errno);
  }
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asks the open descriptor and not the path, so the file that is checked is the one that is read
  // even if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0) return unreadable(errno);
  if (!S_ISREG(st.st_mode)) return FileRead::kNotRegular;
  // Checked before the buffer is allocated. A file of exactly maxBytes is accepted.
  if (st.st_size < 0 || static_cast<uintmax_t>(st.st_size) > maxBytes) return FileRead::kTooLarge;
  std::string data(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return unreadable(n < 0 ? errno : EIO);  // an I/O error, or it shrank under us
    got += static_cast<size_t>(n);
  }
  char extra;
  if (::read(fd, &extra, 1) > 0) return unreadable(EIO);  // grew under us
  out = std::move(data);
  return FileRead::kOk;
}

void Storage::Changed() {
  // The change is numbered before the callback runs, so the callback already finds it in the
  // record.
  lasting_.NoteChange();
  if (onChanged_) onChanged_();
}

namespace {
bool WriteAndRename(const fs::path& path, std::string_view content, bool fail) {
  const fs::path tmp = WriteTemporary(path, content, fail);
  if (tmp.empty()) return false;
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename itself must reach the disk too.
  SyncFolder(path.parent_path());
  return true;
}
}  // namespace

bool Storage::WriteFileAtomic(const fs::path& path, std::string_view content) {
  if (!WriteAndRename(path, content, false)) return false;
  // This takes a whole path, so the change goes to the current engine's record and the callback of
  // Changed is not run.
  Lasting::NoteChange();
  return true;
}

namespace {
// A write killed before its rename leaves "<name>.tmp-<pid>-<n>"; once that process is gone
// the file is only litter, so the next write of the same file sweeps it.
void SweepDeadTemporaries(const std::filesystem::path& dir, const std::string& fileName) {
  std::error_code ec;
  const std::string prefix = fileName + ".tmp-";
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (n.compare(0, prefix.size(), prefix) != 0) continue;
    // The number ends at the next dash: "save.tmp-123-456" gives 123.
    const long pid = std::strtol(n.c_str() + prefix.size(), nullptr, 10);
    // Zero and negative ids must not reach kill, which would take them as process groups. A
    // temporary with our own id may still be in use.
    if (pid <= 0 || pid == ::getpid()) continue;
    // Signal 0 only asks whether the process exists. A refusal such as EPERM means that it does,
    // so ESRCH alone counts as gone.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
    std::error_code rm;
    std::filesystem::remove(it->path(), rm);
  }
}
}  // namespace

bool Storage::WriteAtomic(const std::string& fileName, std::string_view content) {
  if (!IsPlainFileName(fileName)) return false;
  if (!WriteAndRename(PathOf(fileName), content, failWrites_)) return false;
  Changed();
  // Runs after the rename, when this write's own temporary no longer exists under that name.
  SweepDeadTemporaries(dir_, fileName);
  return true;
}

bool Storage::WriteAtomicKeeping(const std::string& fileName, const std::string& backupName, bool keepOld,
                                 std::string_view content) {
  if (!IsPlainFileName(fileName) || !IsPlainFileName(backupName) || fileName == backupName) return false;
  const fs::path path = PathOf(fileName);
  const fs::path tmp = WriteTemporary(path, content, failWrites_);
  if (tmp.empty()) return false;
  // The old file becomes the backup only once the new one is whole on disk; between the two
  // renames the name is free and the backup is the newest whole file.
  if (keepOld && Present(fileName) && !Rename(fileName, backupName)) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  SyncFolder(dir_);
  // Rename has already counted the move to the backup, so a write that keeps the old file makes
  // two changes.
  Changed();
  SweepDeadTemporaries(dir_, fileName);
  return true;
}

std::optional<std::string> Storage::Read(const std::string& fileName, size_t maxBytes) {
  std::string out;
  if (Read(fileName, maxBytes, out) != FileRead::kOk) return std::nullopt;
  return out;
}

FileRead Storage::Read(const std::string& fileName, size_t maxBytes, std::string& out, int* error) {
  out.clear();
  if (!IsPlainFileName(fileName)) return FileRead::kMissing;
  // Files of the data folder are the game's own: a link there is nothing the game wrote.
  return ReadRegularFile(PathOf(fileName), maxBytes, false, out, error);
}

FolderLock Storage::LockDataDir() {
  // A repeated call keeps the lock already held and opens nothing.
  if (lock_) return FolderLock::kHeld;
  std::error_code ec;
  fs::create_directories(dir_, ec);
  const fs::path path = PathOf(kLockFileName);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  // A lock file left by another user may still be locked for reading.
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return FolderLock::kUnavailable;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // EWOULDBLOCK means that another open of the file holds the lock. Other errors mean that
    // locking itself did not work.
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? FolderLock::kHeldElsewhere : FolderLock::kUnavailable;
  }
  // The descriptor is the lock: it is closed, and the lock freed, when the last copy of the
  // pointer goes. The lock file stays behind and means nothing by itself.
  lock_ = std::shared_ptr<const int>(new int(fd), [](const int* p) {
    ::close(*p);
    delete p;
  });
  return FolderLock::kHeld;
}

bool Storage::Exists(const std::string& fileName) const {
  std::error_code ec;
  // symlink_status does not follow links, so a link counts as no file, in line with Read.
  return IsPlainFileName(fileName) && fs::is_regular_file(fs::symlink_status(dir_ / fileName, ec));
}

// Counts whatever holds the name, a folder or a link too, where Exists wants a regular file. A
// status that cannot be read counts as absent.
bool Storage::Present(const std::string& fileName) const {
  std::error_code ec;
  return IsPlainFileName(fileName) && fs::symlink_status(dir_ / fileName, ec).type() != fs::file_type::not_found &&
         !ec;
}

bool Storage::Remove(const std::string& fileName) {
  if (!IsPlainFileName(fileName)) return false;
  std::error_code ec;
  const bool removed = fs::remove(PathOf(fileName), ec);
  // Removing a missing file returns false and is not counted as a change.
  if (removed) Changed();
  return removed;
}

Storage::Identity Storage::IdentityOf(const std::string& fileName) const {
  struct stat st {};
  // A name that is missing, or is a link or a folder, gives the empty identity.
  if (!IsPlainFileName(fileName) || ::lstat((dir_ / fileName).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  // The last field is the modification time in nanoseconds: 5 s and 20 ns become 5000000020. A
  // file replaced by rename normally differs in its inode even if size and time agree.
  return {true, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool Storage::Rename(const std::string& from, const std::string& to) {
  if (failWrites_ || !IsPlainFileName(from) || !IsPlainFileName(to)) return false;
  if (::rename(PathOf(from).c_str(), PathOf(to).c_str()) != 0) return false;
  SyncFolder(dir_);
  Changed();
  return true;
}

// ---- preferences ----

void PlayerPrefs::Bind(Storage* storage) {
  storage_ = storage;
  // Forgets what was read, so the next access loads from the newly bound storage.
  loaded_ = false;
  values_.clear();
}

void PlayerPrefs::EnsureLoaded() {
  if (loaded_ || !storage_) return;
  // Set before the read, so a missing or broken file is tried once and not on each access. The
  // limit below is 1 MiB (1048576 bytes).
  loaded_ = true;
  auto text = storage_->Read(kFileName, 1u << 20);
  if (!text) return;
  auto j = ParseJson(*text);
  if (!j.is_object()) return;  // a broken file is as good as none
  for (auto& [k, v] : j.items())
    if (v.is_string()) values_[k] = v.get<std::string>();
}

void PlayerPrefs::Write() {
  // With no storage bound, values live in memory only, until Bind clears them.
  if (!storage_) return;
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  storage_->WriteAtomic(kFileName, j.dump());
}

bool PlayerPrefs::Has(const std::string& key) {
  EnsureLoaded();
  return values_.count(key) > 0;
}

std::string PlayerPrefs::Get(const std::string& key, const std::string& fallback) {
  EnsureLoaded();
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void PlayerPrefs::Set(const std::string& key, const std::string& value) {
  // Must come before the change: Write saves the whole map, so without the load the file would
  // lose its other keys.
  EnsureLoaded();
  values_[key] = value;
  Write();
}

void PlayerPrefs::Delete(const std::string& key) {
  EnsureLoaded();
  // Deleting an unknown key leaves the file alone.
  if (values_.erase(key)) Write();
}

}  // namespace fc
