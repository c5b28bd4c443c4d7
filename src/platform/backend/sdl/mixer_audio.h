#pragma once
#include <memory>
#include <string>

#include "platform/audio/audio.h"
#include "platform/backend/sdl/channel_book.h"

namespace fc::sdl {

// SDL_mixer behind the engine's audio sources. A looping Play is the music (one stream, the
// newest replaces the old); a non-looping Play is the source's own sound on a channel of its
// own; one-shots take free channels and overlap. Files are loaded once and kept for the run.
// One device at a time per process (SDL_mixer is global).
class SdlMixerAudioDevice : public IAudioDevice {
 public:
  static constexpr int kChannels = 16;
  static constexpr int kRate = 44100;
  // nullptr (with the reason in *error) when no audio device opens.
  static std::unique_ptr<SdlMixerAudioDevice> Open(std::string* error);
  ~SdlMixerAudioDevice() override;

  void Play(int source, const AudioClip& clip, float volume, bool loop) override;
  void PlayOneShot(int source, const AudioClip& clip, float volume) override;
  void Stop(int source) override;
  void SetVolume(int source, float volume) override;
  void PauseAll(bool paused) override;

  // What the mixer holds now, for tests and diagnostics.
  const ChannelBook& book() const { return book_; }
  int ChannelVolume128(int channel) const;
  int MusicVolume128() const;
  bool ChannelPlaying(int channel) const;
  bool MusicPlaying() const;
  bool paused() const { return paused_; }

 private:
  struct Cache;
  SdlMixerAudioDevice();
  int StartOnChannel(int source, const AudioClip& clip, float volume, bool own);
  std::unique_ptr<Cache> cache_;
  ChannelBook book_{kChannels};
  bool paused_ = false;
};

// Plays nothing: the game runs silently when there is no sound device.
class SilentAudioDevice : public IAudioDevice {
 public:
  void Play(int, const AudioClip&, float, bool) override {}
  void PlayOneShot(int, const AudioClip&, float) override {}
  void Stop(int) override {}
  void SetVolume(int, float) override {}
  void PauseAll(bool) override {}
};

}  // namespace fc::sdl
