/*
 * Makes a uniquely named folder under the first root that works, TMPDIR before the fallback, and
 * ties its removal to the returned object's lifetime.
 */
#include "app/scratch_dir.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fc::app {

namespace fs = std::filesystem;

namespace {

bool UsableFolder(const fs::path& p) {
  std::error_code ec;
  // Creating an entry in a directory takes both write and search permission, hence the two access
  // bits.
  return !p.empty() && p.is_absolute() && fs::is_directory(p, ec) && ::access(p.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::unique_ptr<ScratchDir> ScratchDir::Make(std::string* error, const fs::path& fallback) {
  std::vector<fs::path> roots;
  if (const char* t = std::getenv("TMPDIR"); t && *t && UsableFolder(t)) roots.emplace_back(t);
  if (UsableFolder(fallback)) roots.push_back(fallback);
  // Stands as the reason only when no root qualified; otherwise the last mkdtemp failure replaces
  // it.
  std::string why = "no writable temporary folder (TMPDIR is unset or unusable, and " + fallback.string() +
                    " is not a writable folder)";
  for (const fs::path& root : roots) {
    // mkdtemp makes a new folder with a name nobody held before, readable by us alone.
    std::string templ = (root / "farcorner-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a mutable, null-terminated buffer.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data())) return std::unique_ptr<ScratchDir>(new ScratchDir(fs::path(buf.data())));
    why = "cannot make a scratch folder in " + root.string() + ": " + std::strerror(errno);
  }
  if (error) *error = why;
  return nullptr;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // With ec, a failed removal is ignored instead of throwing out of the destructor.
  fs::remove_all(path_, ec);
}

}  // namespace fc::app
