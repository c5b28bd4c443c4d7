#include "platform/backend/sdl/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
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
  // Each tune decoded once, read back as a WAV file in memory: a header before the decoded
  // samples (no copy of them), or the file's own bytes when the output's format is not one a
  // WAV header says. Its Mix_Music lives only while the output is open.
  struct Tune {
    std::string bytes;          // the header, or the whole file
    Mix_Chunk* pcm = nullptr;   // the samples after the header
    Mix_Music* music = nullptr;
    Tune() = default;
    Tune(Tune&& o) noexcept : bytes(std::move(o.bytes)), pcm(std::exchange(o.pcm, nullptr)), music(std::exchange(o.music, nullptr)) {}
    Tune& operator=(Tune&&) = delete;
    ~Tune() {
      if (music) Mix_FreeMusic(music);
      if (pcm) Mix_FreeChunk(pcm);
    }
    Sint64 Size() const { return static_cast<Sint64>(bytes.size()) + (pcm ? pcm->alen : 0); }
    SDL_RWops* Read();
  };
  std::map<std::string, std::optional<Tune>> tunes;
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
  double Seconds(const Mix_Chunk* c) const {
    const int frame = channels * (SDL_AUDIO_BITSIZE(format) / 8);
    return frame > 0 && freq > 0 ? static_cast<double>(c->alen) / frame / freq : 0;
  }
  // The WAV header of 16-bit little-endian PCM as the output plays it.
  std::string WavHeader(const Mix_Chunk& pcm) const {
    auto put = [](std::string& out, uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const uint32_t align = static_cast<uint32_t>(channels) * 2;
    std::string out = "RIFF";
    put(out, 36 + pcm.alen, 4);
    out += "WAVEfmt ";
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, static_cast<uint32_t>(channels), 2);
    put(out, static_cast<uint32_t>(freq), 4);
    put(out, static_cast<uint32_t>(freq) * align, 4);
    put(out, align, 2);
    put(out, 16, 2);
    out += "data";
    put(out, pcm.alen, 4);
    return out;
  }
  Mix_Music* Music(const std::string& file) {
    auto [it, fresh] = tunes.try_emplace(file);
    if (fresh) {
      if (auto bytes = Bytes(file)) {
        Tune t;
        t.pcm = format == AUDIO_S16LSB ? Decode(*bytes, file) : nullptr;
        t.bytes = t.pcm ? WavHeader(*t.pcm) : std::move(*bytes);
        it->second.emplace(std::move(t));
      }
    }
    if (!it->second) return nullptr;
    Tune& t = *it->second;
    if (!t.music) {
      if (SDL_RWops* rw = t.Read()) t.music = Ok(Mix_LoadMUS_RW(rw, 1), "Mix_LoadMUS_RW", file);
      if (!t.music) it->second.reset();
    }
    return t.music;
  }
  void FreeMusic() {
    for (auto& [file, t] : tunes)
      if (t && t->music) {
        Mix_FreeMusic(t->music);
        t->music = nullptr;
      }
  }
  void FreeAll() {
    tunes.clear();
    for (auto& [file, c] : chunks)
      if (c) Mix_FreeChunk(c);
    chunks.clear();
  }
};

// The tune's bytes one after the other, read in place; closing frees only the reader.
SDL_RWops* SdlMixerAudioDevice::Cache::Tune::Read() {
  if (!pcm) return Ok(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), "SDL_RWFromConstMem");
  struct Reader {
    const Tune* tune;
    Sint64 at = 0;
  };
  SDL_RWops* rw = Ok(SDL_AllocRW(), "SDL_AllocRW");
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = new Reader{this};
  rw->size = [](SDL_RWops* c) { return static_cast<Reader*>(c->hidden.unknown.data1)->tune->Size(); };
  rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
    auto* r = static_cast<Reader*>(c->hidden.unknown.data1);
    const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? r->at : r->tune->Size();
    if (base + offset < 0 || base + offset > r->tune->Size()) return SDL_SetError("seek out of the tune");
    return r->at = base + offset;
  };
  rw->read = [](SDL_RWops* c, void* out, size_t size, size_t count) -> size_t {
    auto* r = static_cast<Reader*>(c->hidden.unknown.data1);
    if (size == 0) return 0;
    const Sint64 want = std::min<Sint64>(static_cast<Sint64>(size * count), r->tune->Size() - r->at);
    auto* dst = static_cast<char*>(out);
    const Sint64 head = static_cast<Sint64>(r->tune->bytes.size());
    for (Sint64 done = 0; done < want;) {
      const Sint64 at = r->at + done;
      const Sint64 n = at < head ? std::min(want - done, head - at) : want - done;
      std::memcpy(dst + done,
                  at < head ? r->tune->bytes.data() + at : reinterpret_cast<const char*>(r->tune->pcm->abuf) + (at - head),
                  static_cast<size_t>(n));
      done += n;
    }
    r->at += want;
    return static_cast<size_t>(want) / size;
  };
  rw->write = [](SDL_RWops*, const void*, size_t, size_t) -> size_t { return 0; };
  rw->close = [](SDL_RWops* c) {
    delete static_cast<Reader*>(c->hidden.unknown.data1);
    SDL_FreeRW(c);
    return 0;
  };
  return rw;
}

SdlMixerAudioDevice::SdlMixerAudioDevice() : cache_(std::make_unique<Cache>()) {}

double SdlMixerAudioDevice::Now() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

namespace {
// The output with its channels, or nothing (the reason in SDL's error).
bool OpenMixer() {
  if (!Ok(Mix_OpenAudio(SdlMixerAudioDevice::kRate, MIX_DEFAULT_FORMAT, 2, SdlMixerAudioDevice::kBufferFrames),
          "Mix_OpenAudio"))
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
  cache_->FreeMusic();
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
  if (auto it = cache_->tunes.find(musicFile_); it != cache_->tunes.end() && it->second && it->second->music) {
    const double at = Mix_GetMusicPosition(it->second->music);
    if (at >= 0) musicAt_ = at;
  }
  Mix_HaltMusic();
  musicOn_ = false;
}

// The music plays on the output exactly while it is heard.
void SdlMixerAudioDevice::SyncMusic() {
  if (!book_.MusicHeard()) {
    StopMusicHere();
    return;
  }
  if (musicOn_ || !Start()) return;
  Mix_Music* m = cache_->Music(musicFile_);
  if (m) {
    Mix_VolumeMusic(ToMix(book_.SourceVolume(book_.musicOwner)));
    // From where it stopped (SDL_mixer seeks a WAV to the whole second before: up to a
    // second is heard again); from the start for a kind of file that cannot seek.
    if ((musicAt_ > 0 && Mix_FadeInMusicPos(m, -1, 0, musicAt_) == 0) || Ok(Mix_PlayMusic(m, -1), "Mix_PlayMusic")) {
      musicOn_ = true;
      return;
    }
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
    // Closed, the output takes the volume when the music starts on it (a close may be under way).
    if (open_) Mix_VolumeMusic(ToMix(volume));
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
    if (open_) Mix_VolumeMusic(ToMix(book_.SourceVolume(source)));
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
int SdlMixerAudioDevice::MusicVolume128() const { return Mix_VolumeMusic(-1); }
bool SdlMixerAudioDevice::ChannelPlaying(int channel) const {
  return open_ && channel >= 0 && channel < kChannels && Mix_Playing(channel) != 0;
}
double SdlMixerAudioDevice::MusicSeconds() const {
  if (musicOn_)
    if (auto it = cache_->tunes.find(musicFile_); it != cache_->tunes.end() && it->second && it->second->music) {
      const double at = Mix_GetMusicPosition(it->second->music);
      if (at >= 0) return at;
    }
  return musicAt_;
}
bool SdlMixerAudioDevice::MusicPlaying() const { return open_ && Mix_PlayingMusic() != 0; }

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
