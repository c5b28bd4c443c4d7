#pragma once
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fc::test {

// What one in-process run of the program gave.
struct RunResult {
  int code = -1;
  std::string out, err;
};

// Runs the program's main with these arguments, capturing what it prints.
RunResult RunApp(const std::vector<std::string>& args);

// Sets (or, with nullopt, unsets) environment variables for its lifetime.
class ScopedEnv {
 public:
  ScopedEnv(std::initializer_list<std::pair<const char*, std::optional<std::string>>> vars);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Every file under `dir` by relative path, with its bytes.
std::map<std::string, std::string> FolderContents(const std::filesystem::path& dir);

}  // namespace fc::test
