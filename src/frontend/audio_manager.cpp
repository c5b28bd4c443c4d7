/*
 * Finds clips by name in two lists and plays them through one source for music and one for
 * effects, each with its own mute and volume. Awake claims Instance for the first component and
 * OnDestroy gives it up, while Alive tells whether the claim still holds. MusicSwitch copies the
 * device's answer about music into its settings row at every update.
 */
#include "frontend/audio_manager.h"

#include "platform/audio/audio.h"
#include "platform/backend/backend.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace fc {

AudioManager* AudioManager::Instance = nullptr;

namespace {
ObjectRef g_instanceObject;
}

AudioManager* AudioManager::Alive() {
  // Instance alone is not enough: it stays set until OnDestroy runs, so an object already marked
  // for destruction has to be ruled out as well.
  if (Instance && g_instanceObject.Get() && !g_instanceObject.Get()->destroyPending()) return Instance;
  return nullptr;
}

void AudioManager::Awake() {
  // A later copy returns before it touches Instance, so its own OnDestroy finds another owner
  // there and leaves the first one's claim alone.
  if (Alive() && Alive() != this) {
    gameObject()->scene()->Destroy(gameObject());
    return;
  }
  Instance = this;
  g_instanceObject = ObjectRef(gameObject());
  SceneManager::DontDestroyOnLoad(gameObject());
}

void AudioManager::OnDestroy() {
  if (Instance == this) {
    Instance = nullptr;
    g_instanceObject = ObjectRef();
  }
}

namespace {
const Sound* FindSound(const std::vector<Sound>& list, const std::string& name) {
  for (const Sound& s : list)
    if (s.name == name) return &s;
  return nullptr;
}
}  // namespace

void AudioManager::PlayMusic(const std::string& name) {
  const Sound* s = FindSound(musicSounds, name);
  // An unknown name leaves the current tune playing, unlike a known sound without a clip, which
  // stops it.
  if (!s || !musicSource) return;
  musicSource->clip = s->clip;
  // A sound whose file is missing still replaces the music: the old tune must not play on
  // under a player that no longer holds it.
  if (!musicSource->clip) {
    musicSource->Stop();
    return;
  }
  musicSource->Play();
}

void AudioManager::PlaySFX(const std::string& name) {
  const Sound* s = FindSound(sfxSounds, name);
  if (!s || !sfxSource) return;
  sfxSource->PlayOneShot(s->clip, 1.0f);
}

void AudioManager::ToggleMusic() {
  if (musicSource) musicSource->setMute(!musicSource->mute());
}

void AudioManager::ToggleSFX() {
  if (sfxSource) sfxSource->setMute(!sfxSource->mute());
}

void AudioManager::MusicVolume(float volume) {
  if (musicSource) musicSource->setVolume(volume);
}

void AudioManager::SFXVolume(float volume) {
  if (sfxSource) sfxSource->setVolume(volume);
}

bool AudioManager::MusicPlayable() {
  return !Engine::HasCurrent() || Engine::Current().backend().Audio().MusicPlayable();
}

void MusicSwitch::Update() {
  const bool playable = AudioManager::MusicPlayable();
  if (label) label->text = playable ? kLabel : kUnavailable;
  if (toggle) toggle->interactable = playable;
  if (slider) slider->interactable = playable;
}

}  // namespace fc
