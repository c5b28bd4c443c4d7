#pragma once
#include <string>
#include <vector>

#include "frontend/sound.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace fc {

class AudioSource;
class Slider;
class Text;
class Toggle;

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
  // Whether the music can be heard here at all (the device knows; headless it always can).
  static bool MusicPlayable();
};

// The music's row in the settings: where no music can be heard its label says so and its
// switch and slider stand greyed, instead of a switch that turns nothing on.
class MusicSwitch : public Component {
 public:
  static constexpr const char* kLabel = "音乐";
  static constexpr const char* kUnavailable = "音乐不可用";
  Text* label = nullptr;
  Toggle* toggle = nullptr;
  Slider* slider = nullptr;
  void Start() override { Update(); }
  void Update() override;
};

}  // namespace fc
