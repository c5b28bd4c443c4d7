#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace fc {

// Writes `content` as the whole of `path`, or leaves the old file as it was: a temporary file
// beside it, every write, the fsync and the close checked, then renamed over it. Refuses a
// path that names something other than a file (a folder, a device, a pipe). On failure
// *error names the path and the reason.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view content, std::string* error);

}  // namespace fc
