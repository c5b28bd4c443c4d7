#include "fuzz_support.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fc::fuzz {

namespace {

namespace fs = std::filesystem;

// libFuzzer ends with _Exit (and a crash with abort), so nothing runs at exit: each folder is
// named by its process, and the folders of processes that are gone are removed on the next
// start. Folders of running fuzzers (fork mode runs many) are left alone.
void SweepStale(const fs::path& tmp, const std::string& prefix) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(tmp, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix + "-", 0) != 0) continue;
    const std::string tail = name.substr(prefix.size() + 1);
    if (tail.empty() || tail.find_first_not_of("0123456789") != std::string::npos) continue;
    const long pid = std::strtol(tail.c_str(), nullptr, 10);
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(e.path(), ec);
  }
}

}  // namespace

std::filesystem::path MakeTempDir(const std::string& prefix) {
  const fs::path tmp = fs::temp_directory_path();
  SweepStale(tmp, prefix);
  const fs::path dir = tmp / (prefix + "-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (!fs::create_directories(dir, ec)) Broken("a temporary folder can be made", dir.string());
  return dir;
}

void Broken(const char* what, const std::string& detail) {
  std::fprintf(stderr, "broken promise: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
  std::abort();
}

}  // namespace fc::fuzz
