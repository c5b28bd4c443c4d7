/*
 * Builds the new content in a separately named file and moves it over the target. One string
 * carries the first failure through the steps, so later ones are skipped and a single exit cleans
 * up.
 */
#include "platform/storage/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace fc {

namespace fs = std::filesystem;

bool WriteWholeFile(const fs::path& path, std::string_view content, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "cannot write " + path.string() + ": " + why;
    return false;
  };
  if (path.empty() || path.filename().empty()) return fail("not a file name");
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail("it is not a regular file");
  const fs::path dir = path.parent_path();
  fs::path tmp = path;
  // The temporary sits in the target's own folder because a rename cannot cross file systems.
  tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return fail(std::strerror(errno));
  std::string why;
  // A write may take only part of the data: if 4 of 10 bytes go out, the loop continues with the
  // other 6.
  for (std::string_view rest = content; rest.size() > 0 && why.empty();) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) why = n < 0 ? std::strerror(errno) : "nothing written";
    else rest.remove_prefix(static_cast<size_t>(n));
  }
  if (why.empty() && ::fsync(fd) != 0) why = std::strerror(errno);
  // Closes even after a failure, so the descriptor is not leaked, but keeps the earlier reason.
  if (::close(fd) != 0 && why.empty()) why = std::strerror(errno);
  if (why.empty() && ::rename(tmp.c_str(), path.c_str()) != 0) why = std::strerror(errno);
  if (!why.empty()) {
    ::unlink(tmp.c_str());
    return fail(why);
  }
  // The rename must reach the disk too.
  if (int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  // A failed folder sync is not reported, as the new file is already in place.
  return true;
}

}  // namespace fc
