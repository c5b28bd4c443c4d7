/*
 * Runs the program's main inside the test process, swaps environment variables for a scope, and
 * snapshots a folder as a map from relative path to bytes. Tests can take a snapshot before and
 * after a run and compare the two maps. Output capture and the environment belong to the whole
 * process, so uses must not overlap across threads.
 */
#include "app/app_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/app.h"

namespace fc::test {

RunResult RunApp(const std::vector<std::string>& args) {
  std::vector<std::string> words{"farcorner"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into `words`, which must not change from here until Main returns.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  RunResult r;
  r.code = app::Main(static_cast<int>(words.size()), argv.data());
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

ScopedEnv::ScopedEnv(std::initializer_list<std::pair<const char*, std::optional<std::string>>> vars) {
  for (const auto& [name, value] : vars) {
    const char* old = std::getenv(name);
    // Copied before setenv, which may invalidate the pointer getenv gave.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  // Undone backwards, so a name listed twice ends with its first saved value, the one from before
  // the constructor.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
    else ::unsetenv(it->first.c_str());
  }
}

std::map<std::string, std::string> FolderContents(const std::filesystem::path& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Without throwing: a folder emptied while it is read (the bot removing its scratch) is
    // what some callers watch for.
    std::error_code relEc;
    std::string rel = std::filesystem::relative(it->path(), dir, relEc).string();
    if (relEc) continue;
    std::error_code kind;
    if (it->is_directory(kind)) {
      // The slash keeps even an empty folder in the snapshot.
      out[rel + "/"] = "";
      continue;
    }
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out[rel] = ss.str();
  }
  return out;
}

}  // namespace fc::test
