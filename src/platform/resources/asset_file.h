#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace fc {

// Size caps by kind of asset, far above anything the game ships and far below what takes a
// loader down: a file over its cap is treated as missing.
inline constexpr std::uintmax_t kMaxPictureBytes = 16u << 20;
inline constexpr std::uintmax_t kMaxSoundBytes = 64u << 20;
inline constexpr std::uintmax_t kMaxFontBytes = 64u << 20;
// Decoded, a picture this wide and high is already 256 MiB.
inline constexpr int kMaxPictureSide = 8192;

// Why `file` may not be loaded (not a regular file, larger than maxBytes), from its stat
// alone; empty when it may.
std::string AssetFileProblem(const std::filesystem::path& file, std::uintmax_t maxBytes);

// The whole of a regular file of at most maxBytes. The file is opened without blocking, so a
// pipe or device put in its place is refused rather than waited on. Nothing (with the reason in
// *why) otherwise.
std::optional<std::string> ReadAssetFile(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                         std::string* why = nullptr);
// The first `bytes` of such a file (fewer when it is shorter), after the same checks.
std::optional<std::string> ReadAssetHead(const std::filesystem::path& file, std::uintmax_t maxBytes, size_t bytes,
                                         std::string* why = nullptr);

}  // namespace fc
