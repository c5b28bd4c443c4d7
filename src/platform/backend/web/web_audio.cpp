#include "platform/backend/web/web_audio.h"

#include <algorithm>

#include "platform/backend/web/js_calls.h"

namespace fc::web {

namespace {
float Clamp(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; }  // NaN too
}  // namespace

float WebAudioDevice::VolumeOf(int source) const {
  auto it = volumes_.find(source);
  return it == volumes_.end() ? 1.0f : it->second;
}

void WebAudioDevice::Play(int source, const AudioClip& clip, float volume, bool loop) {
  // A Play carries the source's whole volume (no one-shot scale), so it is the source's.
  volumes_[source] = Clamp(volume);
  fc_audio_play(source, clip.file.string().c_str(), Clamp(volume), loop);
}

void WebAudioDevice::PlayOneShot(int source, const AudioClip& clip, float volume) {
  // The scale is kept apart from the source's volume, so a later mute or volume applies.
  const float v = VolumeOf(source);
  fc_audio_oneshot(source, clip.file.string().c_str(), v > 0 ? Clamp(volume) / v : 0.0);
}

void WebAudioDevice::Stop(int source) { fc_audio_stop(source); }

void WebAudioDevice::SetVolume(int source, float volume) {
  volumes_[source] = Clamp(volume);
  fc_audio_volume(source, Clamp(volume));
}

void WebAudioDevice::PauseAll(bool paused) {
  paused_ = paused;
  fc_audio_pause(paused_, hidden_);
}

bool WebAudioDevice::MusicPlayable() const { return fc_audio_music_playable() != 0; }

void WebAudioDevice::PageHidden(bool hidden) {
  hidden_ = hidden;
  fc_audio_pause(paused_, hidden_);
}

}  // namespace fc::web
