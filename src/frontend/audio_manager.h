#pragma once
#include <string>
#include <vector>

#include "frontend/sound.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace fc {

class AudioSource;

// Plays music and sound effects by name. The first one created lives for the whole run;
// any later one removes its own object at creation.
class AudioManager : public Component {
 public:
  static AudioManager* Instance;

  std::vector<Sound> musicSounds;
  std::vector<Sound> sfxSounds;
  AudioSource* musicSource = nullptr;
  AudioSource* sfxSource = nullptr;

  void Awake() override;
  void OnDestroy() override;

  void PlayMusic(const std::string& name);
  void PlaySFX(const std::string& name);
  void ToggleMusic();
  void ToggleSFX();
  void MusicVolume(float volume);
  void SFXVolume(float volume);

  // The instance if it still exists.
  static AudioManager* Alive();
};

}  // namespace fc
