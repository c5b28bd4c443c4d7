/*
 * Reads asset files into memory after checking their kind and size. Read does the work on an open
 * descriptor for both ReadAssetFile and ReadAssetHead, which differ only in how many bytes they
 * ask for. AssetFileProblem applies the same ProblemOf rules to a path without opening it.
 */
#include "platform/resources/asset_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace fc {

namespace {

std::string ProblemOf(const struct stat& st, std::uintmax_t maxBytes) {
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
    return "is too large (" + std::to_string(st.st_size) + " bytes, at most " + std::to_string(maxBytes) + ")";
  return {};
}

}  // namespace

std::string AssetFileProblem(const std::filesystem::path& file, std::uintmax_t maxBytes) {
  struct stat st{};
  if (::stat(file.c_str(), &st) != 0) return std::string("cannot be read: ") + std::strerror(errno);
  return ProblemOf(st, maxBytes);
}

namespace {

// At most `head` bytes of the file (all of it when 0), after the same checks.
std::optional<std::string> Read(const std::filesystem::path& file, std::uintmax_t maxBytes, size_t head,
                                std::string* why) {
  auto fail = [&](std::string reason) -> std::optional<std::string> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(std::string("cannot be read: ") + std::strerror(errno));
  struct stat st{};
  // Asks the open descriptor, not the path, so the file checked is the file read even if the path
  // is replaced in between.
  std::string problem = ::fstat(fd, &st) != 0 ? std::string("cannot be read: ") + std::strerror(errno)
                                              : ProblemOf(st, maxBytes);
  std::string data;
  if (problem.empty()) {
    data.resize(head ? std::min<size_t>(head, st.st_size) : static_cast<size_t>(st.st_size));
    size_t got = 0;
    // Read to the end, never past the cap: the file may grow while it is read.
    while (problem.empty()) {
      if (got == data.size()) {
        if (head) break;
        if (data.size() >= maxBytes) {
          char probe;
          // The buffer is full at the cap, and one more byte tells a file that ends exactly there
          // from one that grew past it.
          ssize_t n = ::read(fd, &probe, 1);
          if (n < 0 && errno == EINTR) continue;
          if (n > 0) problem = "is too large (it grew while read)";
          break;
        }
        // Room beyond the size from fstat lets the next read find the end. With a large enough
        // cap, a 100-byte file fills 100, grows the buffer to 65636, reads 0 and is trimmed back
        // to 100.
        data.resize(std::min<size_t>(maxBytes, data.size() + 65536));
      }
      const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) problem = std::string("cannot be read: ") + std::strerror(errno);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    data.resize(got);
  }
  ::close(fd);
  if (!problem.empty()) return fail(problem);
  return data;
}

}  // namespace

std::optional<std::string> ReadAssetFile(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                         std::string* why) {
  return Read(file, maxBytes, 0, why);
}

std::optional<std::string> ReadAssetHead(const std::filesystem::path& file, std::uintmax_t maxBytes, size_t bytes,
                                         std::string* why) {
  // Read takes a head of 0 as the whole file, so a request for 0 bytes becomes 1.
  return Read(file, maxBytes, bytes == 0 ? 1 : bytes, why);
}

}  // namespace fc
