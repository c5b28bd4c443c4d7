#include "platform/backend/sdl/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend/sdl/sdl_check.h"
#include "platform/resources/asset_file.h"

namespace fc::sdl {

namespace {
bool g_open = false;

int ToMix(float v) {
  if (!(v > 0)) return 0;  // NaN too
  return v >= 1 ? MIX_MAX_VOLUME : static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}
}  // namespace

struct SdlMixerAudioDevice::Cache {
  // Misses are kept as nullptr so a missing file is tried (and reported) once. Chunks are in
  // the output's format and outlive a stop of the output, which opens again in that format.
  std::map<std::string, Mix_Chunk*> chunks;
  // Each tune decoded once into the output's format, kept like the chunks; a miss is nullptr.
  std::map<std::string, Mix_Chunk*> tunes;
  // The music as SDL_mixer's music hook plays it, on SDL's audio thread: the tune's samples
  // copied at its volume, from the start again at its end with no gap. Set while the hook is
  // off; while it is on only the hook moves `at`.
  struct Playing {
    const Mix_Chunk* pcm = nullptr;
    Uint16 format = 0;
    std::atomic<int> volume{0};   // 0..MIX_MAX_VOLUME
    std::atomic<Uint32> at{0};    // bytes into the samples, whole frames
  } playing;
  static void SDLCALL Hook(void* udata, Uint8* stream, int len);
  int freq = 0, channels = 0;
  Uint16 format = 0;

  // The file read under the sound cap (it may have changed since the clip was loaded).
  static std::optional<std::string> Bytes(const std::string& file) {
    std::string why;
    auto bytes = ReadAssetFile(file, kMaxSoundBytes, &why);
    if (!bytes) std::fprintf(stderr, "farcorner: sound %s %s\n", file.c_str(), why.c_str());
    return bytes;
  }
  static Mix_Chunk* Decode(const std::string& bytes, const std::string& file) {
    SDL_RWops* rw = Ok(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), "SDL_RWFromConstMem");
    return rw ? Ok(Mix_LoadWAV_RW(rw, 1), "Mix_LoadWAV_RW", file) : nullptr;
  }
  Mix_Chunk* Chunk(const std::string& file) {
    auto [it, fresh] = chunks.try_emplace(file, nullptr);
    if (!fresh) return it->second;
    if (auto bytes = Bytes(file)) it->second = Decode(*bytes, file);
    return it->second;
  }
  double Seconds(const Mix_Chunk* c) const { return BytesToSeconds(c->alen); }
  Mix_Chunk* Tune(const std::string& file) {
    auto [it, fresh] = tunes.try_emplace(file, nullptr);
    if (fresh)
      if (auto bytes = Bytes(file)) {
        it->second = Decode(*bytes, file);
        // An empty tune would have nothing to loop over.
        if (it->second && it->second->alen == 0) {
          Mix_FreeChunk(it->second);
          it->second = nullptr;
        }
      }
    return it->second;
  }
  int FrameBytes() const { return channels * (SDL_AUDIO_BITSIZE(format) / 8); }
  double BytesToSeconds(Uint32 bytes) const {
    const int frame = FrameBytes();
    return frame > 0 && freq > 0 ? static_cast<double>(bytes) / frame / freq : 0;
  }
  void FreeAll() {
    for (auto* book : {&chunks, &tunes}) {
      for (auto& [file, c] : *book)
        if (c) Mix_FreeChunk(c);
      book->clear();
    }
  }
};

// The buffer comes in silent and the music is mixed first, so the samples are written, not
// added: the same values SDL_mixer's own mixing of a tune onto silence gives.
void SDLCALL SdlMixerAudioDevice::Cache::Hook(void* udata, Uint8* stream, int len) {
  auto* p = static_cast<Playing*>(udata);
  const Uint8* pcm = p->pcm->abuf;
  const Uint32 size = p->pcm->alen;
  const int volume = p->volume.load(std::memory_order_relaxed);
  Uint32 at = p->at.load(std::memory_order_relaxed);
  for (Uint32 left = static_cast<Uint32>(std::max(0, len)); left > 0;) {
    const Uint32 n = std::min(left, size - at);
    if (volume >= MIX_MAX_VOLUME) {
      std::memcpy(stream, pcm + at, n);
    } else if (p->format == AUDIO_S16SYS) {
      // SDL's own scaling, (sample * volume) / 128 rounded toward zero, in a loop it can widen.
      auto* dst = reinterpret_cast<Sint16*>(stream);
      const auto* src = reinterpret_cast<const Sint16*>(pcm + at);
      for (Uint32 i = 0; i < n / 2; ++i) dst[i] = static_cast<Sint16>(src[i] * volume / MIX_MAX_VOLUME);
    } else if (volume > 0) {
      SDL_MixAudioFormat(stream, pcm + at, p->format, n, volume);
    }
    stream += n;
    left -= n;
    at += n;
    if (at >= size) at = 0;
  }
  p->at.store(at, std::memory_order_relaxed);
}

SdlMixerAudioDevice::SdlMixerAudioDevice() : cache_(std::make_unique<Cache>()) {}

double SdlMixerAudioDevice::Now() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

namespace {
// The output with its channels, or nothing (the reason in SDL's error).
bool OpenMixer() {
  // In the device's own rate, format and channels: SDL converts nothing on its thread, the
  // sounds are decoded into that format once. The buffer keeps its size (the wakeups).
  if (!Ok(Mix_OpenAudioDevice(SdlMixerAudioDevice::kRate, MIX_DEFAULT_FORMAT, 2, SdlMixerAudioDevice::kBufferFrames,
                              nullptr,
                              SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE |
                                  SDL_AUDIO_ALLOW_CHANNELS_CHANGE),
          "Mix_OpenAudioDevice"))
    return false;
  if (!OkIf(Mix_AllocateChannels(SdlMixerAudioDevice::kChannels) == SdlMixerAudioDevice::kChannels,
            "Mix_AllocateChannels")) {
    Mix_CloseAudio();
    return false;
  }
  return true;
}
}  // namespace

std::unique_ptr<SdlMixerAudioDevice> SdlMixerAudioDevice::Open(std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<SdlMixerAudioDevice> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (g_open) return fail("an audio device is open already");
  if (!Ok(SDL_InitSubSystem(SDL_INIT_AUDIO), "SDL_InitSubSystem(audio)")) return fail(LastError().What());
  // The music is Ogg Vorbis; the sound effects are WAV.
  Mix_Init(MIX_INIT_OGG);
  // Opened once to know it works and in which format; it stays stopped until a sound plays.
  if (!OpenMixer()) {
    std::string why = LastError().What();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(why);
  }
  auto dev = std::unique_ptr<SdlMixerAudioDevice>(new SdlMixerAudioDevice());
  Mix_QuerySpec(&dev->cache_->freq, &dev->cache_->format, &dev->cache_->channels);
  Mix_CloseAudio();
  g_open = true;
  return dev;
}

SdlMixerAudioDevice::~SdlMixerAudioDevice() {
  Shut();
  JoinClose();
  cache_->FreeAll();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_open = false;
}

bool SdlMixerAudioDevice::Start() {
  if (open_) return true;
  JoinClose();
  if (!OpenMixer()) return false;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  // Decoded sounds are in the old format: they are decoded again for the new one.
  if (freq != cache_->freq || format != cache_->format || channels != cache_->channels) {
    cache_->FreeAll();
    if (cache_->freq > 0) musicAt_ = static_cast<uint32_t>(static_cast<uint64_t>(musicAt_) * freq / cache_->freq);
    cache_->freq = freq;
    cache_->format = format;
    cache_->channels = channels;
  }
  open_ = true;
  heardUntil_ = Now();
  return true;
}

void SdlMixerAudioDevice::Shut() {
  if (!open_) return;
  StopMusicHere();
  Mix_HaltChannel(-1);
  for (int ch = 0; ch < book_.channelCount(); ++ch) book_.Release(ch);
  open_ = false;
  // Closing waits for SDL's audio thread to finish its buffer (up to a fifth of a second): it
  // is done beside the window's thread, and the next Start waits for it.
  closing_ = std::thread([] { Mix_CloseAudio(); });
}

void SdlMixerAudioDevice::JoinClose() {
  if (closing_.joinable()) closing_.join();
}

// The music stops on the output, remembering where it was to go on from there.
void SdlMixerAudioDevice::StopMusicHere() {
  if (!musicOn_) return;
  Mix_HookMusic(nullptr, nullptr);  // waits for a buffer being mixed
  musicAt_ = cache_->playing.at.load() / static_cast<Uint32>(std::max(1, cache_->FrameBytes()));
  musicOn_ = false;
}

// The music plays on the output exactly while it is heard.
void SdlMixerAudioDevice::SyncMusic() {
  if (!book_.MusicHeard()) {
    StopMusicHere();
    return;
  }
  if (musicOn_ || !Start()) return;
  if (const Mix_Chunk* pcm = cache_->Tune(musicFile_)) {
    // From the frame where it stopped.
    Cache::Playing& p = cache_->playing;
    p.pcm = pcm;
    p.format = cache_->format;
    p.volume = ToMix(book_.SourceVolume(book_.musicOwner));
    const Uint32 at = musicAt_ * static_cast<Uint32>(cache_->FrameBytes());
    p.at = at < pcm->alen ? at : 0;
    Mix_HookMusic(&Cache::Hook, &p);
    musicOn_ = true;
    return;
  }
  book_.musicOwner = 0;
  musicFile_.clear();
}

double SdlMixerAudioDevice::SecondsUntilQuiet() const {
  if (!open_) return std::numeric_limits<double>::infinity();
  const double now = Now();
  return std::max(0.0, ShutAt(now) - now);
}

double SdlMixerAudioDevice::ShutAt(double now) const {
  const double quiet = book_.QuietAt(now);
  return (quiet > now ? quiet : heardUntil_) + kLingerSeconds;
}

void SdlMixerAudioDevice::Settle(bool linger) {
  if (!open_) return;
  const double now = Now();
  // A sound the mixer still plays past its reckoned end (the output's buffers lag) is waited
  // for; the end of what has stopped is now.
  const double buffer = static_cast<double>(kBufferFrames) / std::max(1, cache_->freq);
  for (int ch = 0; ch < book_.channelCount(); ++ch) {
    if (!book_.OwnerOf(ch)) continue;
    if (Mix_Playing(ch))
      book_.SetEnd(ch, now + buffer);
    else
      book_.Release(ch);
  }
  if (const double quiet = book_.QuietAt(now); quiet > now) {
    // Music has no end to linger after: muted or stopped, the output may close at once.
    heardUntil_ = std::isinf(quiet) ? -std::numeric_limits<double>::infinity() : quiet;
    return;
  }
  if (!linger || now >= heardUntil_ + kLingerSeconds) Shut();
}

int SdlMixerAudioDevice::StartOnChannel(int source, const AudioClip& clip, float volume, bool own) {
  if (paused_) {
    // Out of sight: played on return, the newest ones when there are many.
    if (own) std::erase_if(held_, [&](const Held& h) { return h.own && h.source == source; });
    if (held_.size() >= static_cast<size_t>(kChannels)) held_.erase(held_.begin());
    held_.push_back({source, clip, volume, own});
    return -1;
  }
  if (!Start()) return -1;
  Mix_Chunk* chunk = cache_->Chunk(clip.file.string());
  if (!chunk) {
    Settle();
    return -1;
  }
  int ch = book_.Claim(source, own, volume, [](int c) { return Mix_Playing(c) != 0; });
  if (ch < 0) return -1;
  Mix_HaltChannel(ch);
  Mix_Volume(ch, ToMix(book_.ChannelVolume(ch)));
  if (!Ok(Mix_PlayChannel(ch, chunk, 0), "Mix_PlayChannel")) {
    book_.Release(ch);
    Settle();
    return -1;
  }
  book_.SetEnd(ch, Now() + cache_->Seconds(chunk) + static_cast<double>(kBufferFrames) / std::max(1, cache_->freq));
  return ch;
}

void SdlMixerAudioDevice::Play(int source, const AudioClip& clip, float volume, bool loop) {
  if (loop) {
    if (int own = book_.OwnChannel(source); own >= 0) {
      if (open_) Mix_HaltChannel(own);
      book_.Release(own);
    }
    std::erase_if(held_, [&](const Held& h) { return h.own && h.source == source; });
    StopMusicHere();
    // A Play carries the source's whole volume (no one-shot scale), so it is the source's.
    book_.SetSourceVolume(source, volume);
    book_.musicOwner = source;
    musicFile_ = clip.file.string();
    musicAt_ = 0;
    SyncMusic();
    Settle();
    return;
  }
  if (book_.musicOwner == source) {
    StopMusicHere();
    book_.musicOwner = 0;
    musicFile_.clear();
  }
  StartOnChannel(source, clip, volume, true);
  Settle();
}

void SdlMixerAudioDevice::PlayOneShot(int source, const AudioClip& clip, float volume) {
  StartOnChannel(source, clip, volume, false);
}

void SdlMixerAudioDevice::Stop(int source) {
  if (book_.musicOwner == source) {
    StopMusicHere();
    book_.musicOwner = 0;
    musicFile_.clear();
  }
  std::erase_if(held_, [&](const Held& h) { return h.source == source; });
  for (int ch : book_.ChannelsOf(source)) {
    if (open_) Mix_HaltChannel(ch);
    book_.Release(ch);
  }
  Settle();
}

void SdlMixerAudioDevice::SetVolume(int source, float volume) {
  book_.SetSourceVolume(source, volume);
  if (book_.musicOwner == source) {
    cache_->playing.volume = ToMix(book_.SourceVolume(source));
    SyncMusic();
  }
  if (open_)
    for (int ch : book_.ChannelsOf(source)) Mix_Volume(ch, ToMix(book_.ChannelVolume(ch)));
  Settle();
}

void SdlMixerAudioDevice::PauseAll(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  book_.paused = paused;
  SyncMusic();
  if (!paused) {
    std::vector<Held> held = std::move(held_);
    held_.clear();
    for (const Held& h : held) StartOnChannel(h.source, h.clip, h.volume, h.own);
  }
  // Out of sight the output stops at once: nothing is heard there.
  Settle(!paused);
}

int SdlMixerAudioDevice::ChannelVolume128(int channel) const {
  return open_ && channel >= 0 && channel < kChannels ? Mix_Volume(channel, -1) : 0;
}
int SdlMixerAudioDevice::MusicVolume128() const { return musicOn_ ? cache_->playing.volume.load() : 0; }
bool SdlMixerAudioDevice::ChannelPlaying(int channel) const {
  return open_ && channel >= 0 && channel < kChannels && Mix_Playing(channel) != 0;
}
double SdlMixerAudioDevice::MusicSeconds() const {
  return musicOn_ ? cache_->BytesToSeconds(cache_->playing.at.load())
                  : static_cast<double>(musicAt_) / std::max(1, cache_->freq);
}
bool SdlMixerAudioDevice::MusicPlaying() const { return open_ && musicOn_; }

}  // namespace fc::sdl

namespace fc {

std::unique_ptr<IAudioDevice> CreateAudioDevice(std::string* error) {
  std::string why;
  if (auto dev = sdl::SdlMixerAudioDevice::Open(&why)) return dev;
  std::fprintf(stderr, "farcorner: no sound (%s); playing silently\n", why.c_str());
  if (error) *error = why;
  return std::make_unique<sdl::SilentAudioDevice>();
}

}  // namespace fc
