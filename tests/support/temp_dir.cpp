/*
 * Gives tests throwaway folders, a copy of the shipped assets with one file swapped, and a way to
 * drain a pipe. ShippedAssetsWith builds on TempDir, which removes the links and the swapped file
 * along with the folder.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <random>

namespace fc::test {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  // The process ID separates test processes running at once, the counter separates objects within
  // one process, and the random number avoids a folder left by an earlier process with the same
  // ID.
  path_ = std::filesystem::temp_directory_path() /
          ("farcorner-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ShippedAssetsWith::ShippedAssetsWith(const std::string& file, const std::string& bytes) {
  namespace fs = std::filesystem;
  // The canonical path is absolute, so the links still resolve from inside the temp folder.
  for (const auto& e : fs::directory_iterator(fs::canonical(FC_ASSET_SOURCE_DIR)))
    if (e.path().filename() != file) fs::create_symlink(e.path(), dir_.path() / e.path().filename());
  std::ofstream(dir_.path() / file, std::ios::binary) << bytes;
}

std::string ReadToEndAndClose(int fd) {
  std::string text;
  char buf[512];
  // read gives 0 at the end and -1 on an error; either one ends the loop.
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return text;
}

}  // namespace fc::test
