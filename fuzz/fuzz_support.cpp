#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace fc::fuzz {

namespace {
std::vector<std::filesystem::path>& Made() {
  static std::vector<std::filesystem::path> made;
  return made;
}
void RemoveMade() {
  std::error_code ec;
  for (const auto& p : Made()) std::filesystem::remove_all(p, ec);
}
}  // namespace

std::filesystem::path MakeTempDir(const std::string& prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) Broken("a temporary folder can be made", tmpl);
  static std::once_flag once;
  std::call_once(once, [] { std::atexit(RemoveMade); });
  Made().push_back(tmpl);
  return tmpl;
}

void Broken(const char* what, const std::string& detail) {
  std::fprintf(stderr, "broken promise: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
  std::abort();
}

}  // namespace fc::fuzz
