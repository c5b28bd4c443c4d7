#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/backend/sdl/channel_book.h"

namespace fc::sdl {

// SDL_mixer behind the engine's audio sources. A looping Play is the music (one stream, the
// newest replaces the old); a non-looping Play is the source's own sound on a channel of its
// own; one-shots take free channels and overlap. Files are loaded once and kept for the run.
// One device at a time per process (SDL_mixer is global).
// The output runs only while something is heard (see ChannelBook::Busy): a running output
// wakes its thread for every buffer, silent or not. It opens again at once when a sound or the
// music must play, so the sound starts from its beginning; the music goes on where it stopped.
// The music is decoded once into memory in the output's format and copied out by a music hook
// at its volume, so the audio thread converts and decodes nothing.
class SdlMixerAudioDevice : public IAudioDevice {
 public:
  static constexpr int kChannels = 16;
  static constexpr int kRate = 44100;
  // Frames per buffer: about 11 wakeups a second while anything plays (a sound starts
  // within about 93 ms, unnoticed in a turn-based game).
  static constexpr int kBufferFrames = 4096;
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
  bool running() const { return open_; }
  double MusicSeconds() const;  // where the music is (or goes on from), seconds
  // Seconds until the output may stop (+inf while the music is heard or when it is stopped
  // already); then Settle stops it if nothing new plays.
  double SecondsUntilQuiet() const;
  // Closing the output blocks for about a buffer or two, so it stays open this long after the
  // last sound: blows a turn apart then cost one close, not a stall each.
  static constexpr double kLingerSeconds = 1.0;
  void Settle(bool linger = true);

 private:
  struct Cache;
  SdlMixerAudioDevice();
  struct Held {
    int source;
    AudioClip clip;
    float volume;
    bool own;
  };
  static double Now();
  bool Start();  // opens the output when it is stopped; false when it cannot
  void Shut();
  void JoinClose();  // waits for a close still under way
  double ShutAt(double now) const;
  void SyncMusic();
  void StopMusicHere();
  int StartOnChannel(int source, const AudioClip& clip, float volume, bool own);
  std::unique_ptr<Cache> cache_;
  ChannelBook book_{kChannels};
  bool paused_ = false;
  bool open_ = false;
  std::thread closing_;     // the output's close, while it is under way
  double heardUntil_ = 0;   // when the last sound reckoned on the output ends (or was last heard)
  bool musicOn_ = false;     // the music plays (or waits paused) on the open output
  std::string musicFile_;    // what the music owner plays
  uint32_t musicAt_ = 0;     // where it goes on, frames into the tune
  std::vector<Held> held_;   // asked for while out of sight, played on return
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
