#include "platform/backend/sdl/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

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
  // Misses are kept as nullptr so a missing file is tried (and reported) once.
  std::map<std::string, Mix_Chunk*> chunks;
  std::map<std::string, Mix_Music*> music;
  // Music streams from memory as it plays, so its bytes live as long as it does.
  std::map<std::string, std::string> musicBytes;

  // The file read under the sound cap (it may have changed since the clip was loaded).
  static std::optional<std::string> Bytes(const std::string& file) {
    std::string why;
    auto bytes = ReadAssetFile(file, kMaxSoundBytes, &why);
    if (!bytes) std::fprintf(stderr, "farcorner: sound %s %s\n", file.c_str(), why.c_str());
    return bytes;
  }
  Mix_Chunk* Chunk(const std::string& file) {
    auto [it, fresh] = chunks.try_emplace(file, nullptr);
    if (!fresh) return it->second;
    if (auto bytes = Bytes(file))
      if (SDL_RWops* rw = Ok(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), "SDL_RWFromConstMem"))
        it->second = Ok(Mix_LoadWAV_RW(rw, 1), "Mix_LoadWAV_RW", file);
    return it->second;
  }
  Mix_Music* Music(const std::string& file) {
    auto [it, fresh] = music.try_emplace(file, nullptr);
    if (!fresh) return it->second;
    if (auto bytes = Bytes(file)) {
      std::string& kept = musicBytes[file] = std::move(*bytes);
      if (SDL_RWops* rw = Ok(SDL_RWFromConstMem(kept.data(), static_cast<int>(kept.size())), "SDL_RWFromConstMem"))
        it->second = Ok(Mix_LoadMUS_RW(rw, 1), "Mix_LoadMUS_RW", file);
      if (!it->second) musicBytes.erase(file);
    }
    return it->second;
  }
};

SdlMixerAudioDevice::SdlMixerAudioDevice() : cache_(std::make_unique<Cache>()) {}

std::unique_ptr<SdlMixerAudioDevice> SdlMixerAudioDevice::Open(std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<SdlMixerAudioDevice> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (g_open) return fail("an audio device is open already");
  if (!Ok(SDL_InitSubSystem(SDL_INIT_AUDIO), "SDL_InitSubSystem(audio)")) return fail(LastError().What());
  // The music is Ogg Vorbis; the sound effects are WAV.
  Mix_Init(MIX_INIT_OGG);
  if (!Ok(Mix_OpenAudio(kRate, MIX_DEFAULT_FORMAT, 2, 1024), "Mix_OpenAudio")) {
    std::string why = LastError().What();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(why);
  }
  if (!OkIf(Mix_AllocateChannels(kChannels) == kChannels, "Mix_AllocateChannels")) {
    std::string why = LastError().What();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(why);
  }
  g_open = true;
  return std::unique_ptr<SdlMixerAudioDevice>(new SdlMixerAudioDevice());
}

SdlMixerAudioDevice::~SdlMixerAudioDevice() {
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  for (auto& [file, c] : cache_->chunks)
    if (c) Mix_FreeChunk(c);
  for (auto& [file, m] : cache_->music)
    if (m) Mix_FreeMusic(m);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_open = false;
}

int SdlMixerAudioDevice::StartOnChannel(int source, const AudioClip& clip, float volume, bool own) {
  Mix_Chunk* chunk = cache_->Chunk(clip.file.string());
  if (!chunk) return -1;
  int ch = book_.Claim(source, own, volume, [](int c) { return Mix_Playing(c) != 0; });
  if (ch < 0) return -1;
  Mix_HaltChannel(ch);
  Mix_Volume(ch, ToMix(book_.ChannelVolume(ch)));
  if (!Ok(Mix_PlayChannel(ch, chunk, 0), "Mix_PlayChannel")) {
    book_.Release(ch);
    return -1;
  }
  if (paused_) Mix_Pause(ch);
  return ch;
}

void SdlMixerAudioDevice::Play(int source, const AudioClip& clip, float volume, bool loop) {
  if (loop) {
    Mix_Music* m = cache_->Music(clip.file.string());
    if (!m) return;
    if (int own = book_.OwnChannel(source); own >= 0) {
      Mix_HaltChannel(own);
      book_.Release(own);
    }
    // A Play carries the source's whole volume (no one-shot scale), so it is the source's.
    book_.SetSourceVolume(source, volume);
    Mix_VolumeMusic(ToMix(volume));
    if (!Ok(Mix_PlayMusic(m, -1), "Mix_PlayMusic")) {
      if (book_.musicOwner == source) book_.musicOwner = 0;
      return;
    }
    book_.musicOwner = source;
    if (paused_) Mix_PauseMusic();
    return;
  }
  if (book_.musicOwner == source) {
    Mix_HaltMusic();
    book_.musicOwner = 0;
  }
  StartOnChannel(source, clip, volume, true);
}

void SdlMixerAudioDevice::PlayOneShot(int source, const AudioClip& clip, float volume) {
  StartOnChannel(source, clip, volume, false);
}

void SdlMixerAudioDevice::Stop(int source) {
  if (book_.musicOwner == source) {
    Mix_HaltMusic();
    book_.musicOwner = 0;
  }
  for (int ch : book_.ChannelsOf(source)) {
    Mix_HaltChannel(ch);
    book_.Release(ch);
  }
}

void SdlMixerAudioDevice::SetVolume(int source, float volume) {
  book_.SetSourceVolume(source, volume);
  if (book_.musicOwner == source) Mix_VolumeMusic(ToMix(book_.SourceVolume(source)));
  for (int ch : book_.ChannelsOf(source)) Mix_Volume(ch, ToMix(book_.ChannelVolume(ch)));
}

void SdlMixerAudioDevice::PauseAll(bool paused) {
  paused_ = paused;
  if (paused) {
    Mix_Pause(-1);
    Mix_PauseMusic();
  } else {
    Mix_Resume(-1);
    Mix_ResumeMusic();
  }
}

int SdlMixerAudioDevice::ChannelVolume128(int channel) const { return Mix_Volume(channel, -1); }
int SdlMixerAudioDevice::MusicVolume128() const { return Mix_VolumeMusic(-1); }
bool SdlMixerAudioDevice::ChannelPlaying(int channel) const { return Mix_Playing(channel) != 0; }
bool SdlMixerAudioDevice::MusicPlaying() const { return Mix_PlayingMusic() != 0; }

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
