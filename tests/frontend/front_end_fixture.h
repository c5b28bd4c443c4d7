#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/engine.h"
#include "support/game_harness.h"

namespace fc {
struct RunEntry;
class Button;
class GameObject;
class MainMenuManager;
class TutorialManage;
}  // namespace fc

namespace fc::test {

// The test harness with the whole game and the audio manager; scenes are stepped at 1/60 s.
class FrontEndTest : public ::testing::Test {
 protected:
  FrontEndTest() = default;

  void Step(int frames = 1);
  // Loads a scene now and runs its first frame (the components' Start).
  void Open(const std::string& scene);

  // An object of the active scene by name, shown or hidden.
  GameObject* Object(const std::string& name) const;
  Button* ButtonNamed(const std::string& name) const;
  // Button::Click on the named button: false when it is not usable.
  bool Press(const std::string& name);
  // Names of the buttons a player can use now: active and interactable, in scene order.
  std::vector<std::string> UsableButtons() const;

  MainMenuManager* Menu() const;
  TutorialManage* TutorialManager() const;

  void WriteSave();
  // The record of runs holds these entries: wins of seed i and 10 + i turns, the newest last,
  // each given to `edit` before it is written.
  void WriteRecordOfWins(int runs, const std::function<void(int, RunEntry&)>& edit = nullptr);
  bool HasSave() const;
  RecorderAudioDevice& Recorder() const;

  GameHarness harness_;
  Engine& engine_ = harness_.engine();
};

}  // namespace fc::test
