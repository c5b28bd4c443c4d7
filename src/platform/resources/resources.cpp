/*
 * Finds the asset folder and turns resource paths into files, parsed JSON, folder listings and
 * sprite headers. Names go through IsSafePath before ReadJson, Exists or ListFolder touch the
 * disk, and FilePath adds the root and extension. Failures come back as nullopt, null or an empty
 * list, and unusable files are also reported through ReportOnce.
 */
#include "platform/resources/resources.h"

#include <algorithm>

#include "platform/core/json_text.h"
#include "platform/core/text_out.h"
#include "platform/resources/asset_file.h"
#include "platform/storage/storage.h"

namespace fc {

namespace fs = std::filesystem;

namespace {
constexpr std::uintmax_t kMaxAssetBytes = 4u << 20;
}

Resources::Resources(fs::path root) : root_(std::move(root)) {}

void Resources::SetRoot(fs::path root) {
  root_ = std::move(root);
  ClearCache();
}

// The folder counts as found when it holds MyData.json. Places relative to the executable come
// before the ones built in, and the last resort is returned unchecked, relative to the working
// directory.
fs::path Resources::FindAssetRoot(const fs::path& exeDir) {
  std::error_code ec;
  auto ok = [&](const fs::path& p) { return fs::is_regular_file(p / "MyData.json", ec); };
  if (!exeDir.empty()) {
    for (fs::path p : {exeDir / "assets", exeDir / ".." / "share" / "farcorner" / "assets"})
      if (ok(p)) return p.lexically_normal();
  }
#ifdef FC_ASSET_INSTALL_DIR
  if (ok(FC_ASSET_INSTALL_DIR)) return FC_ASSET_INSTALL_DIR;
#endif
#ifdef FC_ASSET_SOURCE_DIR
  if (ok(FC_ASSET_SOURCE_DIR)) return FC_ASSET_SOURCE_DIR;
#endif
  return "assets";
}

// Accepts only relative paths whose parts are all real names: "Sprites/Player" and "a..b" pass,
// while "/a", "a//b", "a/./b" and "../a" do not.
bool Resources::IsSafePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  // Walk the parts in place: this runs for every record a map builds.
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    // A slash is imagined past the end, so the last part is checked like the others.
    const char c = i < path.size() ? path[i] : '/';
    if (c == '\\' || c == '\0') return false;
    if (c != '/') continue;
    const size_t len = i - start;
    if (len == 0) return false;
    if (path[start] == '.' && (len == 1 || (len == 2 && path[start + 1] == '.'))) return false;
    start = i + 1;
  }
  return true;
}

fs::path Resources::FilePath(const std::string& path, const std::string& ext) const { return root_ / (path + ext); }

bool Resources::Exists(const std::string& path, const std::string& ext) const {
  std::error_code ec;
  return IsSafePath(path) && fs::is_regular_file(FilePath(path, ext), ec);
}

// The key is the asset's path, not the message, so a second, different problem with the same path
// is not printed.
void Resources::ReportOnce(const std::string& key, const std::string& message) {
  if (reported_.insert(key).second) WriteText(stderr, message + "\n");
}

bool Resources::LinksOutside(const fs::path& file) const {
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(file, ec))) return false;
  // Both sides are resolved, so a root that is itself reached through a link still compares alike.
  // A path that cannot be resolved counts as outside.
  const fs::path target = fs::weakly_canonical(file, ec);
  if (ec) return true;
  const fs::path root = fs::weakly_canonical(root_, ec);
  if (ec) return true;
  // Inside the root: the root's parts are a prefix of the target's.
  auto t = target.begin();
  // Comparing whole parts keeps /data/assets2 from passing as inside /data/assets, as a plain text
  // prefix would.
  for (auto r = root.begin(); r != root.end(); ++r, ++t)
    if (t == target.end() || *r != *t) return true;
  return false;
}

std::optional<nlohmann::json> Resources::ReadJson(const std::string& path) {
  if (!IsSafePath(path)) return std::nullopt;
  fs::path file = FilePath(path, ".json");
  // A link of the file itself may only lead to another file of the assets.
  if (LinksOutside(file)) {
    ReportOnce(path, "farcorner: asset " + file.string() + " links outside the asset folder");
    return std::nullopt;
  }
  std::string text;
  switch (ReadRegularFile(file, kMaxAssetBytes, true, text)) {
    case FileRead::kOk:
      break;
    case FileRead::kMissing:
      return std::nullopt;
    case FileRead::kNotRegular:
      ReportOnce(path, "farcorner: asset " + file.string() + " is not a regular file");
      return std::nullopt;
    case FileRead::kTooLarge:
      ReportOnce(path, "farcorner: asset " + file.string() + " is too large");
      return std::nullopt;
    case FileRead::kUnreadable:
      ReportOnce(path, "farcorner: asset " + file.string() + " cannot be read");
      return std::nullopt;
  }
  auto j = ParseJson(text);
  if (j.is_discarded()) {
    ReportOnce(path, "farcorner: asset " + file.string() + " is not valid JSON");
    return std::nullopt;
  }
  return j;
}

const std::vector<std::string>& Resources::ListFolder(const std::string& folder) {
  // Listings are kept, including the empty one of a missing folder, so later changes on disk do
  // not show while the entry remains.
  auto it = listings_.find(folder);
  if (it != listings_.end()) return it->second;
  std::vector<std::string> stems;
  std::error_code ec;
  if (IsSafePath(folder) && fs::is_directory(root_ / folder, ec)) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(root_ / folder, ec))
      if (e.is_regular_file(ec)) names.push_back(e.path().filename().string());
    // The directory iterator gives no fixed order, and sorting makes the list the same on each
    // system.
    std::sort(names.begin(), names.end());
    for (auto& n : names) {
      std::string stem = fs::path(n).stem().string();
      // Equal stems need not be neighbours after sorting: a.json, a.m.png, a.png give a, a.m, a.
      // Hence the search through all stems so far.
      if (!stem.empty() && stem[0] != '.' && std::find(stems.begin(), stems.end(), stem) == stems.end())
        stems.push_back(stem);
    }
  }
  return listings_[folder] = std::move(stems);
}

std::shared_ptr<Sprite> Sprite::LoadAsset(Resources& res, const std::string& path) {
  if (!res.Exists(path, ".png")) return nullptr;
  auto s = std::make_shared<Sprite>();
  s->path = path;
  s->file = res.FilePath(path, ".png");
  std::string why;
  // In a PNG file the first 24 bytes reach through the signature and the width and height, so the
  // size is known without decoding any pixels.
  const std::optional<std::string> head = ReadAssetHead(s->file, kMaxPictureBytes, 24, &why);
  if (!head) {
    res.ReportOnce(path, "farcorner: picture " + s->file.string() + " " + why);
    return nullptr;
  }
  const unsigned char* hdr = reinterpret_cast<const unsigned char*>(head->data());
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (head->size() != 24 || !std::equal(sig, sig + 8, hdr)) {
    res.ReportOnce(path, "farcorner: picture " + s->file.string() + " is not a PNG file");
    return nullptr;
  }
  // Big-endian, so the bytes 0, 0, 1, 0 make 256. A first byte of 0x80 or more gives a negative
  // number, which the range check below refuses.
  auto be32 = [&](int o) { return (hdr[o] << 24) | (hdr[o + 1] << 16) | (hdr[o + 2] << 8) | hdr[o + 3]; };
  s->width = be32(16);
  s->height = be32(20);
  if (s->width <= 0 || s->height <= 0 || s->width > kMaxPictureSide || s->height > kMaxPictureSide) {
    res.ReportOnce(path, "farcorner: picture " + s->file.string() + " is " + std::to_string(s->width) + " x " +
                             std::to_string(s->height) + " pixels, outside 1 to " + std::to_string(kMaxPictureSide));
    return nullptr;
  }
  return s;
}

}  // namespace fc
