/*
 * Finds the sound file behind a clip and passes each AudioSource's calls to the audio device of
 * the current engine's backend, tagged with the source's id. The device is looked up anew on each
 * call, so without an engine a call changes only the source's own fields. Mute and volume reach
 * the device merged into one number. The recorder device keeps the calls as events instead of
 * playing them.
 */
#include "platform/audio/audio.h"

#include "platform/backend/backend.h"
#include "platform/engine.h"
#include "platform/resources/asset_file.h"
#include "platform/resources/resources.h"
#include "platform/scene/component_registry.h"

namespace fc {

std::shared_ptr<AudioClip> AudioClip::LoadAsset(Resources& res, const std::string& path) {
  // The .ogg is tried first: when it exists the .wav is not looked at, even if the .ogg is refused
  // below.
  for (const char* ext : {".ogg", ".wav"}) {
    if (res.Exists(path, ext)) {
      const std::filesystem::path file = res.FilePath(path, ext);
      if (std::string why = AssetFileProblem(file, kMaxSoundBytes); !why.empty()) {
        res.ReportOnce(path, "farcorner: sound " + file.string() + " " + why);
        return nullptr;
      }
      auto c = std::make_shared<AudioClip>();
      c->path = path;
      c->file = file;
      return c;
    }
  }
  return nullptr;
}

void RecorderAudioDevice::Record(Event e) {
  ++calls;
  // Dropping the oldest before the push keeps the deque at kHistory events at most, while calls
  // goes on counting.
  if (events.size() >= kHistory) events.pop_front();
  events.push_back(std::move(e));
}

void RecorderAudioDevice::Play(int source, const AudioClip& clip, float volume, bool loop) {
  Record({Event::Kind::Play, source, clip.path, volume, loop});
}
void RecorderAudioDevice::PlayOneShot(int source, const AudioClip& clip, float volume) {
  Record({Event::Kind::OneShot, source, clip.path, volume, false});
}
void RecorderAudioDevice::Stop(int source) { Record({Event::Kind::Stop, source, "", 0, false}); }
void RecorderAudioDevice::SetVolume(int source, float volume) { Record({Event::Kind::Volume, source, "", volume, false}); }
void RecorderAudioDevice::PauseAll(bool paused) { Record({Event::Kind::Pause, 0, "", paused ? 1.0f : 0.0f, false}); }

namespace {
IAudioDevice* Device() { return Engine::HasCurrent() ? &Engine::Current().backend().Audio() : nullptr; }
}  // namespace

// Ids are the engine's: each backend's device keeps its own sources. Without an engine there
// is no device to tell, and 0 names no source.
AudioSource::AudioSource() : id_(Engine::HasCurrent() ? Engine::Current().NextAudioSourceId() : 0) {}

void AudioSource::setMute(bool m) {
  // volume_ is left as it is, so unmuting sends the earlier volume again.
  mute_ = m;
  if (auto* d = Device()) d->SetVolume(id_, Effective());
}

void AudioSource::setVolume(float v) {
  volume_ = v < 0 ? 0 : (v > 1 ? 1 : v);
  if (auto* d = Device()) d->SetVolume(id_, Effective());
}

void AudioSource::Play() {
  if (!clip) return;
  if (auto* d = Device()) d->Play(id_, *clip, Effective(), loop);
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& c, float volumeScale) {
  if (!c) return;
  // At volume 0.5 a volumeScale of 0.5 plays at 0.25; a muted source sends 0.
  if (auto* d = Device()) d->PlayOneShot(id_, *c, Effective() * volumeScale);
}

void AudioSource::Stop() {
  if (auto* d = Device()) d->Stop(id_);
}

void AudioSource::OnDestroy() { Stop(); }

void RegisterAudioComponents(ComponentRegistry& reg) { reg.Register<AudioSource>("AudioSource"); }

}  // namespace fc
