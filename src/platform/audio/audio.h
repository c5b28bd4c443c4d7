#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/component.h"

namespace fc {

class ComponentRegistry;

class Resources;

// A sound file under the asset root (<path>.ogg or <path>.wav).
struct AudioClip {
  std::string path;
  std::filesystem::path file;
  static std::shared_ptr<AudioClip> LoadAsset(Resources& res, const std::string& path);
};

// What plays sounds: SDL_mixer in a window, a recorder headless.
class IAudioDevice {
 public:
  virtual ~IAudioDevice() = default;
  // Plays `clip` as the source's own sound; it replaces what that source played before.
  virtual void Play(int source, const AudioClip& clip, float volume, bool loop) = 0;
  // Plays `clip` once beside whatever plays already.
  virtual void PlayOneShot(int source, const AudioClip& clip, float volume) = 0;
  virtual void Stop(int source) = 0;
  // Volume (mute as 0) of everything the source plays, now and later.
  virtual void SetVolume(int source, float volume) = 0;
  virtual void PauseAll(bool paused) = 0;
  // False once the device knows music cannot be heard (no file of it decodes, an output that
  // never starts); it may turn true again. The settings show it rather than a silent switch.
  virtual bool MusicPlayable() const { return true; }
};

// Headless: remembers the most recent calls, for tests. The history is bounded, so a process
// that plays thousands of games keeps flat memory.
class RecorderAudioDevice : public IAudioDevice {
 public:
  struct Event {
    enum class Kind { Play, OneShot, Stop, Volume, Pause } kind;
    int source;
    std::string clip;
    float volume;
    bool loop;
  };
  void Play(int source, const AudioClip& clip, float volume, bool loop) override;
  void PlayOneShot(int source, const AudioClip& clip, float volume) override;
  void Stop(int source) override;
  void SetVolume(int source, float volume) override;
  void PauseAll(bool paused) override;
  bool MusicPlayable() const override { return musicPlayable; }
  static constexpr size_t kHistory = 256;
  bool musicPlayable = true;  // what MusicPlayable answers, set by tests
  std::deque<Event> events;  // oldest first, at most kHistory
  uint64_t calls = 0;        // every call ever made, kept or not

 private:
  void Record(Event e);
};

// A player of the platform: a clip, a mute flag and a volume.
class AudioSource : public Component {
 public:
  AudioSource();
  std::shared_ptr<const AudioClip> clip;
  bool loop = false;
  bool mute() const { return mute_; }
  void setMute(bool m);
  float volume() const { return volume_; }
  void setVolume(float v);
  void Play();
  void PlayOneShot(const std::shared_ptr<const AudioClip>& c, float volumeScale = 1.0f);
  void Stop();
  int id() const { return id_; }
  void OnDestroy() override;

 private:
  float Effective() const { return mute_ ? 0.0f : volume_; }
  int id_;
  bool mute_ = false;
  float volume_ = 1.0f;
};

// "AudioSource" for object templates; its clip is set by the code that plays it.
void RegisterAudioComponents(ComponentRegistry& reg);

}  // namespace fc
