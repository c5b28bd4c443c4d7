#pragma once
// Shared pieces of the fuzz targets.
#include <filesystem>
#include <string>

namespace fc::fuzz {

// A fresh folder <temp>/<prefix>-<pid>; those of earlier, ended processes are removed.
std::filesystem::path MakeTempDir(const std::string& prefix);

// A broken promise: says which, then aborts so libFuzzer keeps the input.
[[noreturn]] void Broken(const char* what, const std::string& detail = {});

}  // namespace fc::fuzz

#define FC_FUZZ_REQUIRE(cond, ...)                                        \
  do {                                                                    \
    if (!(cond)) ::fc::fuzz::Broken(#cond __VA_OPT__(, ) __VA_ARGS__);   \
  } while (0)
