// Pictures and sounds over their kind's size cap, pictures too large to decode, and pipes in
// the place of asset files are missing assets: reported once, never loaded, never waited on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "backend/fixture_files.h"
#include "platform/audio/audio.h"
#include "platform/backend/sdl/mixer_audio.h"
#include "platform/engine.h"
#include "platform/resources/asset_file.h"
#include "platform/resources/resources.h"
#include "support/temp_dir.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

// A file of `bytes` that takes no disk: the size the loader sees is all that matters.
void Sparse(const fs::path& file, std::uintmax_t bytes, const std::string& head = {}) {
  // The unnamed stream closes at the end of this statement, so the head is on disk before the
  // resize. Growing the file then keeps the head and reads as zeros after it.
  std::ofstream(file, std::ios::binary) << head;
  fs::resize_file(file, bytes);
}

// A PNG signature and header that claim a w x h picture.
std::string PngHead(uint32_t w, uint32_t h) {
  // The explicit length is needed because the literal holds zero bytes: without it the string
  // would end after the 8 signature bytes. The 16 are signature (8), chunk length 13 (4) and chunk
  // name (4).
  std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // PNG stores both numbers with the high byte first, so 100000 (0x000186a0) is appended as 00 01
  // 86 a0.
  for (uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
  return s;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(AssetCaps, OversizedOrUnreadableAssetsAreMissingAndReportedOnce) {
  test::TempDir dir;
  const fs::path root = dir.path();
  fs::create_directories(root / "Audio");
  fs::create_directories(root / "Sprites");
  test::WriteSilentWav(root / "Audio" / "Fine.wav", 0.1f);
  test::WriteSolidPng(root / "Sprites" / "Fine.png", 4, 4, 0xff0000ff);
  Sparse(root / "Audio" / "Huge.wav", 1ull << 30, "RIFF");
  // One byte over is the smallest size the cap must refuse; the file above is far past it.
  Sparse(root / "Audio" / "JustOver.wav", kMaxSoundBytes + 1, "RIFF");
  Sparse(root / "Sprites" / "Huge.png", kMaxPictureBytes + 1, PngHead(16, 16));
  // At 64 bytes this file and the next two pass the size cap, so only the width and height in
  // their headers can get them refused.
  Sparse(root / "Sprites" / "Wide.png", 64, PngHead(100000, 1));
  Sparse(root / "Sprites" / "Tall.png", 64, PngHead(1, 0x80000000u));
  Sparse(root / "Sprites" / "Empty.png", 64, PngHead(0, 4));
  // Opening a pipe for reading normally blocks until someone opens it for writing. Nobody does
  // here, so a loader that simply opened it would hang the test.
  ASSERT_EQ(::mkfifo((root / "Audio" / "Pipe.wav").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((root / "Sprites" / "Pipe.png").c_str(), 0600), 0);

  Engine engine(EngineConfig{root, root / "data", 1});
  struct Case {
    const char* path;
    bool loads;
    const char* report;  // what stderr says of it, once; nullptr: nothing
  };
  const Case cases[] = {
      {"Audio/Fine", true, nullptr},
      {"Sprites/Fine", true, nullptr},
      {"Audio/Huge", false, "Huge.wav is too large"},
      {"Audio/JustOver", false, "JustOver.wav is too large"},
      {"Sprites/Huge", false, "Huge.png is too large"},
      {"Sprites/Wide", false, "Wide.png is 100000 x 1 pixels"},
      {"Sprites/Tall", false, "Tall.png is 1 x -2147483648 pixels"},
      {"Sprites/Empty", false, "Empty.png is 0 x 4 pixels"},
      {"Audio/Pipe", false, nullptr},
      {"Sprites/Pipe", false, nullptr},
  };
  // The checks inside the loop are EXPECTs, which don't return, so the capture started here is
  // always ended below.
  testing::internal::CaptureStderr();
  for (int round = 0; round < 2; ++round) {
    // Without this the second round could be answered from the cache, and a count of one would not
    // show that the report itself is held back.
    engine.resources.ClearCache();  // asked again, as after an asset reload
    for (const Case& k : cases) {
      SCOPED_TRACE(k.path);
      // rfind with position 0 can match only at the start, which makes it a prefix test. The kind
      // picks the template argument, so each has its own Get call.
      const bool sound = std::string(k.path).rfind("Audio/", 0) == 0;
      const bool loaded = sound ? engine.resources.Get<AudioClip>(k.path) != nullptr
                                : engine.resources.Get<Sprite>(k.path) != nullptr;
      EXPECT_EQ(loaded, k.loads);
    }
  }
  const std::string err = testing::internal::GetCapturedStderr();
  for (const Case& k : cases)
    if (k.report) {
      EXPECT_EQ(Count(err, k.report), 1u) << k.path << " in:\n" << err;
    }
  EXPECT_EQ(Count(err, "Fine"), 0u) << err;
}

TEST(AssetCaps, TheReaderRefusesWhatTheStatWouldHave) {
  test::TempDir dir;
  const fs::path fine = dir.path() / "fine", big = dir.path() / "big", pipe = dir.path() / "pipe";
  std::ofstream(fine) << "0123456789";
  Sparse(big, 1ull << 30);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    fs::path file;
    std::uintmax_t cap;
    std::optional<std::string> bytes;
    const char* why;
  };
  // The first two rows pin the cap as inclusive: ten bytes pass under a cap of 10 and fail under
  // 9.
  const Case cases[] = {
      {fine, 10, "0123456789", ""},
      {fine, 9, std::nullopt, "is too large"},
      {big, kMaxSoundBytes, std::nullopt, "is too large"},
      {pipe, kMaxSoundBytes, std::nullopt, "is not a regular file"},
      {dir.path(), kMaxSoundBytes, std::nullopt, "is not a regular file"},
      {dir.path() / "missing", kMaxSoundBytes, std::nullopt, "cannot be read"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file.string());
    std::string why;
    EXPECT_EQ(ReadAssetFile(k.file, k.cap, &why), k.bytes);
    EXPECT_NE(why.find(k.why), std::string::npos) << why;
    // The check by path must give the same reason as the read above, so both are held to one
    // phrase.
    EXPECT_EQ(AssetFileProblem(k.file, k.cap).find(k.why) != std::string::npos, true);
  }
  EXPECT_EQ(ReadAssetHead(fine, 10, 4), "0123");
}

// A sound that grew past its cap (or turned into a pipe) after the clip was loaded: the mixer
// reads under the cap too, so nothing plays and nothing hangs or crashes.
TEST(AssetCaps, TheMixerRefusesASoundThatGrewAfterItsClipLoaded) {
  // The last argument 0 keeps a driver already chosen in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  test::TempDir dir;
  fs::create_directories(dir.path() / "Audio");
  const fs::path grows = dir.path() / "Audio" / "Grows.wav", piped = dir.path() / "Audio" / "Piped.wav";
  test::WriteSilentWav(grows, 0.1f);
  test::WriteSilentWav(piped, 0.1f);
  Engine engine(EngineConfig{dir.path(), dir.path() / "data", 1});
  auto clip = engine.resources.Get<AudioClip>("Audio/Grows");
  auto pipeClip = engine.resources.Get<AudioClip>("Audio/Piped");
  ASSERT_TRUE(clip && pipeClip);
  // Both clips are loaded by now and passed every check, so only the mixer's own read can notice
  // what changes on disk from here on.
  fs::resize_file(grows, 1ull << 30);
  // mkfifo fails if the name exists, so the sound has to go first.
  fs::remove(piped);
  ASSERT_EQ(::mkfifo(piped.c_str(), 0600), 0);

  std::string error;
  auto dev = sdl::SdlMixerAudioDevice::Open(&error);
  // Skipping returns from the test, so it comes before the capture starts.
  if (!dev) GTEST_SKIP() << "SDL's dummy audio driver is not available: " << error;
  testing::internal::CaptureStderr();
  // Each clip takes both ways in: as a one-shot of source 1 and as looping music of source 2. The
  // two checks on the book and the music below cover one way each.
  for (const AudioClip* c : {clip.get(), pipeClip.get()}) {
    dev->PlayOneShot(1, *c, 1);
    dev->Play(2, *c, 1, true);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(dev->book().ChannelsOf(1).empty());
  EXPECT_FALSE(dev->MusicPlaying());
  EXPECT_NE(err.find("Grows.wav is too large"), std::string::npos) << err;
  EXPECT_NE(err.find("Piped.wav is not a regular file"), std::string::npos) << err;
}

}  // namespace
}  // namespace fc
