#pragma once

namespace fc {

class Engine;
class Scene;

// Everything the game adds to the engine: component types by name and the three scenes.
void RegisterGame(Engine& engine);

// Scene builders: which objects, components, widgets and bindings each scene holds.
void BuildMainScene(Scene& scene);
void BuildMainMenuScene(Scene& scene);
void BuildTutorialScene(Scene& scene);

// The one audio manager, made before the menu first asks for music and kept for the run.
void EnsureAudioManager();

}  // namespace fc
