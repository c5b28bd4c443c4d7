/*
 * Checks which channel a sound gets, how volume, mute and pause reach what already plays, when the
 * output may stop, and which samples come out. The ChannelBook tests need no audio: FakeMixer
 * keeps a set of playing channels and answers the book's question from it. The Mixer tests open an
 * SdlMixerAudioDevice on SDL's dummy driver, hand it to an Engine through a small backend, act on
 * it mostly through AudioSource components, and read the result from the device and its book. They
 * skip when no device opens. Some wait in real time, because SDL mixes on a thread of its own. The
 * last test asks for a driver that doesn't exist and expects a silent device.
 */
#include "platform/audio/audio.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backend/fixture_files.h"
#include "platform/backend/sdl/channel_book.h"
#include "platform/backend/sdl/mixer_audio.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "support/temp_dir.h"

namespace fc {
namespace {

using sdl::ChannelBook;

// The mixer's view of which channels still play, faked.
struct FakeMixer {
  std::set<int> playing;
  // The returned function holds this object's address and reads the live set, so it sees later
  // changes and must not outlive the FakeMixer.
  ChannelBook::IsPlaying Query() {
    return [this](int ch) { return playing.count(ch) > 0; };
  }
  // Stands in for claiming a channel and then starting a sound on it. The insert matters: without
  // it the book would be told that the channel is idle and could give it out again. A negative
  // result means no channel, and nothing is marked.
  int Claim(ChannelBook& book, int source, bool own, float volume = 1) {
    int ch = book.Claim(source, own, volume, Query());
    if (ch >= 0) playing.insert(ch);
    return ch;
  }
};

TEST(ChannelBook, OneShotsOverlapAndOwnSoundsReplaceTheSourcesEarlierOne) {
  ChannelBook book(4);
  FakeMixer mix;
  int a = mix.Claim(book, 1, false), b = mix.Claim(book, 1, false);
  EXPECT_NE(a, b) << "two one-shots of one source overlap";
  int own = mix.Claim(book, 2, true);
  EXPECT_EQ(mix.Claim(book, 2, true), own) << "a source's own sound takes the place of its last one";
  EXPECT_EQ(book.OwnChannel(2), own);
  EXPECT_EQ(book.ChannelsOf(1), (std::vector<int>{a, b}));
  EXPECT_EQ(book.OwnerOf(own), 2);

  // A channel whose sound ended is free for anyone.
  mix.playing.erase(a);
  // Nobody told the book that the sound on a ended; it finds out by asking during this claim. It
  // hands out a again although the fourth channel was never used, and source 1 loses it in the
  // same step.
  int c = mix.Claim(book, 3, false);
  EXPECT_EQ(c, a);
  EXPECT_EQ(book.ChannelsOf(1), (std::vector<int>{b}));
  book.Release(c);
  EXPECT_TRUE(book.ChannelsOf(3).empty());
}

TEST(ChannelBook, WhenAllChannelsPlayTheOldestOneShotGives) {
  ChannelBook book(3);
  FakeMixer mix;
  // The own sound is claimed first on purpose: if age alone decided, it would be the one to give
  // way.
  int own = mix.Claim(book, 1, true);
  int first = mix.Claim(book, 2, false);
  int second = mix.Claim(book, 2, false);
  EXPECT_EQ(mix.Claim(book, 3, false), first) << "the oldest one-shot, not the older own sound";
  // The channel in first now carries a newer one-shot, so second has become the oldest.
  EXPECT_EQ(mix.Claim(book, 3, false), second);
  EXPECT_EQ(book.OwnerOf(own), 1);
  // With no channels there is nothing to take over, and -1 tells the caller not to play.
  ChannelBook none(0);
  EXPECT_EQ(none.Claim(1, false, 1, mix.Query()), -1);
}

TEST(ChannelBook, VolumeChangesReachEveryChannelOfTheSourceWithTheirScale) {
  struct Case {
    const char* what;
    float sourceBefore;  // < 0: the book never heard of the source
    float asked;         // volume handed to Claim
    float sourceAfter;
    float channelAfter;
  };
  // A channel keeps its scale against its source. In the second row 0.5 asked at source volume 1.0
  // is a scale of 0.5, so a source at 0.4 gives 0.2. In the third row 0 of 0 has no ratio, and the
  // channel must follow the source in full, to 0.8. In the fourth row the asked 0.6 counts as the
  // source's volume, so the scale is 1 and 0.3 gives 0.3.
  const Case cases[] = {
      {"full volume", 1.0f, 1.0f, 0.5f, 0.5f},
      {"one-shot at half scale", 1.0f, 0.5f, 0.4f, 0.2f},
      {"muted then unmuted", 0.0f, 0.0f, 0.8f, 0.8f},
      {"never heard of: the asked volume is the source's", -1, 0.6f, 0.3f, 0.3f},
      {"muted", 0.7f, 0.7f, 0.0f, 0.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ChannelBook book(4);
    FakeMixer mix;
    // This has to come before the claim, because the scale depends on the source volume known at
    // that moment.
    if (k.sourceBefore >= 0) book.SetSourceVolume(7, k.sourceBefore);
    int ch = mix.Claim(book, 7, false, k.asked);
    EXPECT_FLOAT_EQ(book.ChannelVolume(ch), k.asked) << "plays at what was asked";
    book.SetSourceVolume(7, k.sourceAfter);
    EXPECT_FLOAT_EQ(book.ChannelVolume(ch), k.channelAfter);
  }
}

// The output runs only while something can be heard: a table of what plays against whether
// the device must run, and until when.
TEST(ChannelBook, TheOutputRunsWhileTheMusicIsHeardOrASoundHasNotEnded) {
  // The end times in the table are absolute, on the same clock as kNow: 12 means two seconds from
  // now, and 9 is already past.
  constexpr double kNow = 10, kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    float musicVolume;  // < 0: no music
    bool paused;
    float sfxVolume;    // < 0: no sound
    double sfxEnds;
    double quietAt;
  };
  // Audible music that isn't paused has no end, so it gives infinity whatever else plays.
  // Otherwise the latest sound end counts, but never a time before kNow: an end of 9 gives 10.
  const Case cases[] = {
      {"nothing plays", -1, false, -1, 0, kNow},
      {"music heard", 0.5f, false, -1, 0, kInf},
      {"music muted", 0, false, -1, 0, kNow},
      {"music out of sight", 1, true, -1, 0, kNow},
      {"a sound until 12", -1, false, 1, 12, 12},
      {"a muted sound still plays out: it may be unmuted", -1, false, 0, 12, 12},
      {"out of sight, a started sound plays out", 1, true, 1, 11, 11},
      {"muted music with a sound", 0, false, 1, 11, 11},
      {"music heard over a sound", 1, false, 1, 11, kInf},
      {"a sound that ended", -1, false, 1, 9, kNow},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ChannelBook book(4);
    FakeMixer mix;
    book.paused = k.paused;
    if (k.musicVolume >= 0) {
      // The book takes the music's volume from its owner, so the volume is set on that source and
      // not on a channel.
      book.musicOwner = 1;
      book.SetSourceVolume(1, k.musicVolume);
    }
    if (k.sfxVolume >= 0) {
      book.SetSourceVolume(2, k.sfxVolume);
      book.SetEnd(mix.Claim(book, 2, false, k.sfxVolume), k.sfxEnds);
    }
    EXPECT_EQ(book.QuietAt(kNow), k.quietAt);
    // The comparison is strict: when the quiet time is now, the output is already free to stop.
    EXPECT_EQ(book.Busy(kNow), k.quietAt > kNow);
  }
  // A released channel no longer keeps the output running, and an end is never pulled earlier.
  ChannelBook book(2);
  FakeMixer mix;
  int ch = mix.Claim(book, 3, false);
  book.SetEnd(ch, 20);
  book.SetEnd(ch, 15);
  EXPECT_EQ(book.QuietAt(kNow), 20);
  book.Release(ch);
  EXPECT_FALSE(book.Busy(kNow));
}

// The real mixer on SDL's dummy audio driver (no sound card needed).
class Mixer : public ::testing::Test {
 protected:
  // Runs once before the first fixture is built, so the driver is chosen before any device opens.
  // A driver set in the environment stays.
  static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
  // The sounds are written before the engine that loads them. If no device opens, the constructor
  // leaves early with device_ null and no scene or clip, so each test must check device_ before it
  // uses Source() or clip_.
  Mixer() {
    std::filesystem::create_directories(dir_.path() / "Audio");
    test::WriteSilentWav(dir_.path() / "Audio" / "Long.wav", 3.0f);
    test::WriteSilentWav(dir_.path() / "Audio" / "Blip.wav", 0.05f);
    engine_ = std::make_unique<Engine>(EngineConfig{dir_.path(), dir_.path() / "data", 1});
    std::string error;
    auto dev = sdl::SdlMixerAudioDevice::Open(&error);
    if (!dev) return;
    // The plain pointer is taken before the move, since dev is empty afterwards. backend_ owns the
    // device from then on.
    device_ = dev.get();
    backend_.audio = std::move(dev);
    engine_->SetBackend(&backend_);
    engine_->scenes.Register("Test", [](Scene&) {});
    engine_->scenes.LoadNow("Test");
    clip_ = engine_->resources.Get<AudioClip>("Audio/Long");
  }
  // The engine lets go of the backend before any member is destroyed. Members then go in reverse
  // order: engine_ before backend_ with its device, and dir_ last of these. Keep that order when
  // adding a member.
  ~Mixer() override { engine_->SetBackend(nullptr); }

  // Each call makes a new object with its own source, so two calls give two ids in the book. It
  // needs the scene that the constructor loads.
  AudioSource* Source() { return engine_->scenes.active()->CreateGameObject("Source")->AddComponent<AudioSource>(); }

  // The mixer alone, without a window.
  struct MixerBackend final : Backend {
    std::unique_ptr<IAudioDevice> audio;
    void Draw(Engine&) override {}
    // Dereferences without a check, so audio has to be set before the engine is given this
    // backend.
    IAudioDevice& Audio() override { return *audio; }
  };
  test::TempDir dir_;
  MixerBackend backend_;
  std::unique_ptr<Engine> engine_;
  sdl::SdlMixerAudioDevice* device_ = nullptr;
  std::shared_ptr<const AudioClip> clip_;
};

TEST_F(Mixer, OneShotsOverlapAndFollowTheirSourcesMuteAndVolume) {
  if (!device_) GTEST_SKIP() << "SDL's dummy audio driver is not available";
  ASSERT_TRUE(clip_);
  AudioSource* sfx = Source();
  sfx->PlayOneShot(clip_);
  sfx->PlayOneShot(clip_);
  std::vector<int> chans = device_->book().ChannelsOf(sfx->id());
  ASSERT_EQ(chans.size(), 2u);
  for (int ch : chans) {
    EXPECT_TRUE(device_->ChannelPlaying(ch));
    // SDL_mixer counts volume from 0 to 128, so full volume is 128 and 0.5 becomes 64.
    EXPECT_EQ(device_->ChannelVolume128(ch), 128);
  }
  sfx->setVolume(0.5f);
  for (int ch : chans) EXPECT_EQ(device_->ChannelVolume128(ch), 64) << "re-applied to what plays";
  sfx->setMute(true);
  for (int ch : chans) EXPECT_EQ(device_->ChannelVolume128(ch), 0);
  sfx->PlayOneShot(clip_);
  chans = device_->book().ChannelsOf(sfx->id());
  ASSERT_EQ(chans.size(), 3u);
  // The channels come oldest first, so back() is the sound just started.
  EXPECT_EQ(device_->ChannelVolume128(chans.back()), 0) << "muted before play stays muted";
  sfx->setMute(false);
  // This includes the sound started under mute: it was asked for at 0 but must still rise to 0.5 *
  // 128 = 64 with the others.
  for (int ch : chans) EXPECT_EQ(device_->ChannelVolume128(ch), 64) << "unmute gives the volume back";
  sfx->Stop();
  EXPECT_TRUE(device_->book().ChannelsOf(sfx->id()).empty());
  // chans is a copy made before Stop, so the channels can still be asked about after the book has
  // dropped them.
  for (int ch : chans) EXPECT_FALSE(device_->ChannelPlaying(ch));
}

TEST_F(Mixer, LoopingPlayIsTheMusicAndMutingItLeavesEffectsAlone) {
  if (!device_) GTEST_SKIP() << "SDL's dummy audio driver is not available";
  AudioSource* music = Source();
  AudioSource* sfx = Source();
  music->clip = clip_;
  music->loop = true;
  music->setVolume(0.25f);
  music->Play();
  EXPECT_TRUE(device_->MusicPlaying());
  EXPECT_EQ(device_->book().musicOwner, music->id());
  // 0.25 * 128 = 32.
  EXPECT_EQ(device_->MusicVolume128(), 32);
  sfx->PlayOneShot(clip_);
  // at() throws on an empty list, so a missing channel fails the test instead of reading out of
  // bounds.
  int ch = device_->book().ChannelsOf(sfx->id()).at(0);

  music->setMute(true);
  EXPECT_EQ(device_->MusicVolume128(), 0);
  EXPECT_EQ(device_->ChannelVolume128(ch), 128);
  music->setMute(false);
  EXPECT_EQ(device_->MusicVolume128(), 32);
  sfx->setMute(true);
  EXPECT_EQ(device_->MusicVolume128(), 32);
  EXPECT_EQ(device_->ChannelVolume128(ch), 0);

  device_->PauseAll(true);
  EXPECT_TRUE(device_->paused());
  device_->PauseAll(false);
  EXPECT_TRUE(device_->MusicPlaying());

  // The music source's own non-looping sound replaces its music.
  music->loop = false;
  // The loop flag is read when Play is called: now the same clip goes to the source's own channel,
  // and the music has to give way.
  music->Play();
  EXPECT_FALSE(device_->MusicPlaying());
  EXPECT_GE(device_->book().OwnChannel(music->id()), 0);
}

// The game's music is Ogg Vorbis: the mixer must decode it, or the menu would be silent.
TEST_F(Mixer, TheGamesOwnMusicPlays) {
  if (!device_) GTEST_SKIP() << "SDL's dummy audio driver is not available";
  // This second engine only finds and loads the clip. The fixture's device plays it, under the id
  // 1 picked by hand because there is no AudioSource here.
  Engine game(EngineConfig{FC_ASSET_SOURCE_DIR, dir_.path() / "game-data", 1});
  auto music = game.resources.Get<AudioClip>("Audio/BackgroundMusic");
  ASSERT_TRUE(music);
  EXPECT_EQ(music->file.extension(), ".ogg");
  device_->Play(1, *music, 1, true);
  EXPECT_TRUE(device_->MusicPlaying());
  EXPECT_EQ(device_->book().musicOwner, 1);
  device_->Stop(1);
}

// The output stops when nothing is heard and starts again at once for the next sound, which
// plays from its beginning: none is lost across a stop, muting or a time out of sight.
TEST_F(Mixer, TheOutputStopsWhenNothingIsHeardAndNoSoundIsLostAfterwards) {
  if (!device_) GTEST_SKIP() << "SDL's dummy audio driver is not available";
  auto blip = engine_->resources.Get<AudioClip>("Audio/Blip");
  ASSERT_TRUE(clip_ && blip);
  EXPECT_FALSE(device_->running()) << "nothing played yet";
  // Infinity here means there is nothing to wake up for. Looping music gives the same answer
  // further down, because it has no end.
  EXPECT_TRUE(std::isinf(device_->SecondsUntilQuiet()));

  AudioSource* sfx = Source();
  sfx->PlayOneShot(blip);
  ASSERT_TRUE(device_->running());
  ASSERT_EQ(device_->book().ChannelsOf(sfx->id()).size(), 1u);
  EXPECT_TRUE(device_->ChannelPlaying(device_->book().ChannelsOf(sfx->id())[0]));
  const double quiet = device_->SecondsUntilQuiet();
  // The blip lasts 0.05 s; the lower bound leaves a little for the time that passed since it
  // started.
  EXPECT_GT(quiet, 0.04);
  EXPECT_LT(quiet, 1.0 + sdl::SdlMixerAudioDevice::kLingerSeconds) << "the window loop wakes once, after the blip has ended";
  device_->Settle();
  EXPECT_TRUE(device_->running()) << "still playing";
  // It stays open a little past the last sound (closing blocks), then stops.
  auto stopsSoon = [&] {
    // Settle is what stops the output, so it has to be called again and again. The loop gives up
    // after 80 * 50 ms = 4 s, so a stuck output fails the test and doesn't hang it.
    for (int i = 0; i < 80 && device_->running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      device_->Settle();
    }
    return !device_->running();
  };
  EXPECT_TRUE(stopsSoon()) << "the blip ended: the output stops";

  // Music: heard, muted, heard again.
  AudioSource* music = Source();
  music->clip = clip_;
  music->loop = true;
  music->Play();
  EXPECT_TRUE(device_->running());
  EXPECT_TRUE(device_->MusicPlaying());
  EXPECT_TRUE(std::isinf(device_->SecondsUntilQuiet()));
  // Past a whole second: the mixer goes on from the second it stopped in.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const double heard = device_->MusicSeconds();
  EXPECT_GT(heard, 1.0);
  music->setMute(true);
  EXPECT_FALSE(device_->running()) << "muted music alone keeps nothing running";
  EXPECT_GE(device_->MusicSeconds(), heard) << "where the music was is kept";
  sfx->PlayOneShot(blip);
  EXPECT_TRUE(device_->running()) << "a sound under muted music starts the output";
  // The output runs for the blip alone; the music is still muted and must not start along with it.
  EXPECT_FALSE(device_->MusicPlaying());
  sfx->Stop();
  EXPECT_TRUE(device_->running()) << "a stopped sound leaves the output open a moment";
  EXPECT_TRUE(stopsSoon());
  music->setMute(false);
  EXPECT_TRUE(device_->running());
  EXPECT_TRUE(device_->MusicPlaying());
  // The music resumes at a whole second, so it may be slightly behind: with 1.15 s heard it may go
  // on from 1.0, but not from 0.
  EXPECT_GE(device_->MusicSeconds(), std::floor(heard)) << "unmuted, the music goes on rather than starting over";

  // Out of sight: stopped; a sound asked for meanwhile plays on return.
  device_->PauseAll(true);
  EXPECT_FALSE(device_->running());
  // Uses the three-second clip, so the sound can't have ended by the time its channel is checked
  // after the return.
  sfx->PlayOneShot(clip_);
  EXPECT_FALSE(device_->running()) << "nothing plays out of sight";
  device_->PauseAll(false);
  EXPECT_TRUE(device_->running());
  EXPECT_TRUE(device_->MusicPlaying());
  std::vector<int> chans = device_->book().ChannelsOf(sfx->id());
  ASSERT_EQ(chans.size(), 1u) << "the sound asked for while away is not lost";
  EXPECT_TRUE(device_->ChannelPlaying(chans[0]));
  EXPECT_EQ(device_->ChannelVolume128(chans[0]), 128);
}

// What the output really carries, read after SDL_mixer has mixed a buffer: the music's own
// samples at its volume, round after round with no gap, and a sound effect added on top.
TEST_F(Mixer, TheMusicLoopsWithoutAGapAtItsVolumeAndSoundsMixOverIt) {
  if (!device_) GTEST_SKIP() << "SDL's dummy audio driver is not available";
  // A tune shorter than a buffer, so every buffer crosses its end; odd and negative samples,
  // so the volume's rounding shows.
  constexpr int kFrames = 1000;
  std::vector<int16_t> tune;
  // Left and right alternate in the vector. Left climbs from 1 to 6994 and right falls from -3 to
  // -4998, so all values fit in 16 bits and no two frames are alike. That is what lets a position
  // be recognised from its samples.
  for (int f = 0; f < kFrames; ++f) {
    tune.push_back(static_cast<int16_t>(7 * f + 1));
    tune.push_back(static_cast<int16_t>(-5 * f - 3));
  }
  test::WritePcmWav(dir_.path() / "Audio" / "Ramp.wav", tune);
  // 2 * 44100 / 5 = 17640 samples, which is 8820 stereo frames or 0.2 s.
  test::WritePcmWav(dir_.path() / "Audio" / "Tone.wav", std::vector<int16_t>(2 * 44100 / 5, 1000));
  auto ramp = engine_->resources.Get<AudioClip>("Audio/Ramp");
  auto tone = engine_->resources.Get<AudioClip>("Audio/Tone");
  ASSERT_TRUE(ramp && tone);

  struct Tap {
    std::mutex lock;
    std::vector<int16_t> samples;
    // SDL calls this on its audio thread while the test reads on its own, hence the lock. len is
    // in bytes, two for each sample; the cast is right only for 16-bit output, which is checked
    // before the tap is set.
    static void SDLCALL Take(void* udata, Uint8* stream, int len) {
      auto* t = static_cast<Tap*>(udata);
      std::lock_guard<std::mutex> hold(t->lock);
      const auto* s = reinterpret_cast<const int16_t*>(stream);
      t->samples.insert(t->samples.end(), s, s + len / 2);
    }
    // Waits until `frames` more stereo frames have been mixed, and hands them over.
    std::vector<int16_t> Next(size_t frames) {
      for (int i = 0; i < 200; ++i) {
        {
          std::lock_guard<std::mutex> hold(lock);
          // The exchange leaves the store empty, so the next call gets only samples mixed later.
          // It may return more than was asked for.
          if (samples.size() >= 2 * frames) return std::exchange(samples, {});
        }
        // Sleeps with the lock released, or the audio thread could not add anything.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      // After 200 * 10 ms = 2 s it gives up with an empty vector, which the size checks of the
      // callers catch.
      return {};
    }
  } tap;

  AudioSource* music = Source();
  music->clip = ramp;
  music->loop = true;
  music->setVolume(0.5f);
  music->Play();
  ASSERT_TRUE(device_->MusicPlaying());
  int fmtChannels = 0, freq = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &fmtChannels);
  // The comparison is exact, so it holds only if SDL_mixer neither resamples nor converts the
  // tune.
  if (format != AUDIO_S16SYS || fmtChannels != 2 || freq != 44100) GTEST_SKIP() << "the output is not 16-bit stereo at 44.1 kHz";
  Mix_SetPostMix(&Tap::Take, &tap);
  // Declared after tap and so destroyed before it, also when an ASSERT returns early. Otherwise
  // the audio thread would go on writing into a Tap that is gone.
  struct Untap {
    ~Untap() { Mix_SetPostMix(nullptr, nullptr); }
  } untap;
  // SDL's volume: (sample * 64) / 128, rounded toward zero.
  auto heard = [&](size_t frame, int side) { return tune[2 * (frame % kFrames) + side] * 64 / 128; };
  // Where in the tune the mixed samples are, found from their first frames.
  auto phaseOf = [&](const std::vector<int16_t>& got) -> int {
    for (int p = 0; p < kFrames; ++p) {
      bool same = true;
      for (size_t f = 0; same && f < 2 * kFrames; ++f) same = got[2 * f] == heard(p + f, 0) && got[2 * f + 1] == heard(p + f, 1);
      if (same) return p;
    }
    return -1;
  };

  std::vector<int16_t> got = tap.Next(3 * sdl::SdlMixerAudioDevice::kBufferFrames);
  ASSERT_GE(got.size(), 2u * 2 * kFrames) << "nothing was mixed";
  const int phase = phaseOf(got);
  ASSERT_GE(phase, 0) << "the mixed samples are not the tune at half volume";
  size_t wrong = 0;
  // Goes through the whole capture from one start. A gap or a repeated frame at a seam would shift
  // everything after it and show up as many wrong frames.
  for (size_t f = 0; f < got.size() / 2; ++f)
    wrong += got[2 * f] != heard(phase + f, 0) || got[2 * f + 1] != heard(phase + f, 1);
  EXPECT_EQ(wrong, 0u) << "every round of the tune follows the last one, sample for sample";

  // A sound effect at full volume adds its samples to the music's (0.2 s of 1000 on both
  // sides, so some frames carry it), and the tune goes on under it without a break.
  tap.Next(0);
  // The call before this returns at once and throws away what was mixed so far, so the capture
  // starts close to the effect.
  Source()->PlayOneShot(tone);
  got = tap.Next(3 * sdl::SdlMixerAudioDevice::kBufferFrames);
  ASSERT_GE(got.size(), 2u * 2 * kFrames);
  // Takes the expected music away and returns what is left: 0 without the effect, 1000 with it, -1
  // if the two sides differ or it is anything else. The sum stays far from clipping, at most 3497
  // + 1000.
  auto toneAt = [&](int p, size_t f) {
    const int l = got[2 * f] - heard(p + f, 0), r = got[2 * f + 1] - heard(p + f, 1);
    return l == r && (l == 0 || l == 1000) ? l : -1;
  };
  int under = -1;
  // The tune has moved on since the first capture, and phaseOf can't match frames with the effect
  // in them. So the start is searched again, this time allowing 0 or 1000 on top.
  for (int p = 0; p < kFrames && under < 0; ++p) {
    bool fits = true;
    for (size_t f = 0; fits && f < got.size() / 2; ++f) fits = toneAt(p, f) >= 0;
    if (fits) under = p;
  }
  ASSERT_GE(under, 0) << "the mixed samples are not the tune plus the sound effect";
  // The search above would also accept music alone, so the frames that carry the effect have to be
  // counted.
  size_t withTone = 0;
  for (size_t f = 0; f < got.size() / 2; ++f) withTone += toneAt(under, f) == 1000;
  EXPECT_GT(withTone, 0u) << "the sound effect is heard over the music";
}

TEST_F(Mixer, MissingFilesAreSkipped) {
  if (!device_) GTEST_SKIP() << "SDL's dummy audio driver is not available";
  // Built by hand, because a clip for a file that isn't there can't be had from the resources. It
  // reaches the mixer's own file handling through both ways of playing.
  AudioClip ghost;
  ghost.path = "Audio/Ghost";
  ghost.file = dir_.path() / "Audio" / "Ghost.wav";
  device_->PlayOneShot(1, ghost, 1);
  device_->Play(1, ghost, 1, true);
  EXPECT_TRUE(device_->book().ChannelsOf(1).empty());
  EXPECT_FALSE(device_->MusicPlaying());
}

TEST(AudioFallback, NoDeviceGivesASilentDeviceAndTheGameGoesOn) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  // Copied because the setenv below may invalidate the pointer. The pointer is still used later to
  // tell an unset variable from a set one.
  std::string saved = before ? before : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::string error;
  std::unique_ptr<IAudioDevice> dev = CreateAudioDevice(&error);
  // Restored before the first ASSERT, which could return early and leave the bad driver name for
  // the tests that follow.
  if (before)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");

  ASSERT_TRUE(dev);
  EXPECT_NE(dynamic_cast<sdl::SilentAudioDevice*>(dev.get()), nullptr);
  EXPECT_FALSE(error.empty());
  AudioClip clip;
  clip.path = "Audio/X";
  // The clip has no file, and these calls only have to return: a game without sound makes the same
  // calls as one with it.
  dev->Play(1, clip, 1, true);
  dev->PlayOneShot(1, clip, 1);
  dev->SetVolume(1, 0);
  dev->PauseAll(true);
  dev->Stop(1);
}

}  // namespace
}  // namespace fc
