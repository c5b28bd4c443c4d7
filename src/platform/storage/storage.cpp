#include "platform/storage/storage.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

namespace fc {

namespace fs = std::filesystem;

Storage::Storage(fs::path dataDir) : dir_(std::move(dataDir)) {}

fs::path Storage::DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && fs::path(x).is_absolute())
    return fs::path(x) / "farcorner";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "farcorner";
  return fs::path(".farcorner");
}

bool Storage::IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

namespace {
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
}  // namespace

bool Storage::WriteFileAtomic(const fs::path& path, std::string_view content) {
  std::error_code ec;
  fs::path dir = path.parent_path();
  if (!dir.empty()) fs::create_directories(dir, ec);
  std::random_device rd;
  fs::path tmp = path;
  tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(rd());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, content) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename itself must reach the disk too.
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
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
    const long pid = std::strtol(n.c_str() + prefix.size(), nullptr, 10);
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
    std::error_code rm;
    std::filesystem::remove(it->path(), rm);
  }
}
}  // namespace

bool Storage::WriteAtomic(const std::string& fileName, std::string_view content) {
  if (!IsPlainFileName(fileName)) return false;
  const bool ok = WriteFileAtomic(PathOf(fileName), content);
  if (ok) SweepDeadTemporaries(dir_, fileName);
  return ok;
}

std::optional<std::string> Storage::Read(const std::string& fileName, size_t maxBytes) {
  if (!IsPlainFileName(fileName)) return std::nullopt;
  std::error_code ec;
  fs::path p = PathOf(fileName);
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  auto size = fs::file_size(p, ec);
  if (ec || size > maxBytes) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data(static_cast<size_t>(size), '\0');
  in.read(data.data(), static_cast<std::streamsize>(size));
  if (static_cast<size_t>(in.gcount()) != size) return std::nullopt;
  return data;
}

bool Storage::Exists(const std::string& fileName) const {
  std::error_code ec;
  return IsPlainFileName(fileName) && fs::is_regular_file(dir_ / fileName, ec);
}

bool Storage::Remove(const std::string& fileName) {
  if (!IsPlainFileName(fileName)) return false;
  std::error_code ec;
  return fs::remove(PathOf(fileName), ec);
}

// ---- preferences ----

void PlayerPrefs::Bind(Storage* storage) {
  storage_ = storage;
  loaded_ = false;
  values_.clear();
}

void PlayerPrefs::EnsureLoaded() {
  if (loaded_ || !storage_) return;
  loaded_ = true;
  auto text = storage_->Read(kFileName, 1u << 20);
  if (!text) return;
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object()) return;  // a broken file is as good as none
  for (auto& [k, v] : j.items())
    if (v.is_string()) values_[k] = v.get<std::string>();
}

void PlayerPrefs::Write() {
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
  EnsureLoaded();
  values_[key] = value;
  Write();
}

void PlayerPrefs::Delete(const std::string& key) {
  EnsureLoaded();
  if (values_.erase(key)) Write();
}

}  // namespace fc
