#pragma once
#include <map>

#include "platform/audio/audio.h"

namespace fc::web {

// WebAudio behind the engine's audio sources, with the native mixer's rules: a looping Play is
// the music (one stream, the newest replaces the old), a non-looping Play is the source's own
// sound, one-shots overlap; a source's volume applies to all it plays, now and later. Clips
// are decoded by the browser (decodeAudioData) on first use and kept. The page's context
// starts suspended until the first gesture unlocks it; it is suspended while the page is
// hidden or while paused.
class WebAudioDevice : public IAudioDevice {
 public:
  void Play(int source, const AudioClip& clip, float volume, bool loop) override;
  void PlayOneShot(int source, const AudioClip& clip, float volume) override;
  void Stop(int source) override;
  void SetVolume(int source, float volume) override;
  void PauseAll(bool paused) override;
  bool MusicPlayable() const override;
  // The page was hidden or shown again.
  void PageHidden(bool hidden);

 private:
  float VolumeOf(int source) const;
  std::map<int, float> volumes_;
  bool paused_ = false, hidden_ = false;
};

}  // namespace fc::web
