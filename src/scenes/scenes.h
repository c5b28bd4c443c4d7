#pragma once

namespace fc {

class Engine;
class Scene;

// Everything the game adds to the engine: component types by name and the scenes.
void RegisterGame(Engine& engine);

// Scene builders: which objects, components, widgets and bindings each scene holds.
void BuildMainScene(Scene& scene);
void BuildMainMenuScene(Scene& scene);
void BuildTutorialScene(Scene& scene);
// The record of finished runs, from the menu.
void BuildRecordsScene(Scene& scene);
// Shown instead of the menu when another copy of the game holds the data folder.
void BuildInUseScene(Scene& scene);
inline constexpr const char* kInUseScene = "InUse";

// The one audio manager, made before the menu first asks for music and kept for the run.
void EnsureAudioManager();

}  // namespace fc
