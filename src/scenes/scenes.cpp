/*
 * Hands the engine what it needs to build the game by name: component factories for templates, and
 * scenes under the names they are loaded by. Registration stores the builders without running
 * them. The audio manager is made apart from this, on demand, in the persistent scene, so it isn't
 * tied to the scene that first asked.
 */
#include "scenes/scenes.h"

#include <algorithm>

#include "actors/enemy.h"
#include "actors/player.h"
#include "frontend/audio_manager.h"
#include "mapgen/connecting_tiles.h"
#include "mapgen/main_map_manager.h"
#include "platform/audio/audio.h"
#include "platform/engine.h"
#include "platform/resources/resources.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace fc {

void RegisterGame(Engine& engine) {
  RegisterConnectingTiles();
  engine.registry.Register<Player>("Player");
  // Enemy gets its own factory because it reads its template. An hpColor of [1, 0.5, 0] becomes
  // that colour at full alpha, and a fourth number is ignored. If the key is missing, too short or
  // holds a non-number, the Enemy default stays.
  engine.registry.Register("Enemy", [](GameObject&, const nlohmann::json& j) {
    auto e = std::make_unique<Enemy>();
    // The HP bar's colour, the template's to choose so each kind reads as itself.
    if (auto c = j.find("hpColor"); c != j.end() && c->is_array() && c->size() >= 3 &&
                                   std::all_of(c->begin(), c->end(), [](const auto& v) { return v.is_number(); }))
      e->hpColor = Color{(*c)[0].get<float>(), (*c)[1].get<float>(), (*c)[2].get<float>(), 1};
    return std::unique_ptr<Component>(std::move(e));
  });
  RegisterMapgenComponents(engine.registry);
  engine.scenes.Register("Main", BuildMainScene);
  engine.scenes.Register("MainMenu", BuildMainMenuScene);
  engine.scenes.Register("Tutorial", BuildTutorialScene);
  engine.scenes.Register("Records", BuildRecordsScene);
  engine.scenes.Register(kInUseScene, BuildInUseScene);
}

void EnsureAudioManager() {
  // Makes repeat calls harmless: a second manager would bring a second looping music source.
  if (AudioManager::Alive()) return;
  Scene& keep = Engine::Current().scenes.persistent();
  GameObject* o = keep.CreateGameObject("AudioManager");
  auto* music = o->AddComponent<AudioSource>();
  music->loop = true;
  music->setVolume(0.6f);
  auto* sfx = o->AddComponent<AudioSource>();
  auto* am = o->AddComponent<AudioManager>();
  am->musicSource = music;
  am->sfxSource = sfx;
  // The first string is the key a sound is asked for by, so its spelling must match the callers':
  // MakeButton plays "click".
  am->musicSounds.push_back({"BackgroundMusic", Resources::Load<AudioClip>("Audio/BackgroundMusic"), 1});
  am->sfxSounds.push_back({"demage", Resources::Load<AudioClip>("Audio/demage"), 1});
  am->sfxSounds.push_back({"click", Resources::Load<AudioClip>("Audio/click"), 1});
  am->sfxSounds.push_back({"refused", Resources::Load<AudioClip>("Audio/refused"), 1});
}

}  // namespace fc
