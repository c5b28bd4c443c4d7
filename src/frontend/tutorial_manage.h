#pragma once
#include <span>
#include <string>

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace fc {

class GameObject;
class Text;

// One tip of the tutorial: its words and where the ring goes. The picture behind changes
// only where a step names one; the ring stays until a step takes it away.
struct TutorialStep {
  enum class Picture { Same, Game, WorldMap };
  const char* text;
  Vec3 focus;  // local to the ring's parent, which the tip panel shares
  Picture picture = Picture::Same;
  bool ring = true;
};

// The tutorial's fixed slide show: fourteen steps, strictly forward, one per NextTip. The
// last step marks the tutorial completed and starts a new game in "Main".
class TutorialManage : public Component {
 public:
  // ---- scene references, set by the tutorial's layout ----
  std::string bg1;                  // sprite: the game screen, steps 0 to 9
  std::string bg2;                  // sprite: the world map, from step 10
  GameObject* Background = nullptr;  // carries the Image that shows bg1 or bg2
  GameObject* Focus = nullptr;       // highlight on the spot the text speaks of
  GameObject* TipPanel = nullptr;    // holds TipText; a sibling of Focus
  Text* TipText = nullptr;
  GameObject* TapHint = nullptr;     // "点击屏幕继续" under the tip, pulsing when a step shows

  static constexpr int kLastStep = 13;
  // Every step before the last, in order: the last shows no tip of its own.
  static std::span<const TutorialStep> Steps();

  // Shows step 0.
  void Start() override;
  // Bound to the tap-anywhere control. After step 13 it does nothing.
  void NextTip();
  // Ends the tutorial as its last step does: marked completed, the game starts.
  void SkipTutorial();

  int CurrentStep() const { return index; }

 private:
  void Tips(int index);
  void PopupTip(const std::string& text, Vec3 vector);
  void Finish();
  void ShowBackground(const std::string& sprite);

  int index = 0;
};

// Makes a label's text pulse a few times after Restart, then stand steady: a hint that is
// noticed, and a screen that comes to rest. With less motion it stands steady at once.
class PulseHint : public Component {
 public:
  void Restart();
  void Update() override;
  int left = 0;  // frames of pulsing still to show
  static constexpr int kPeriod = 60;
  static constexpr int kPulses = 3;

 private:
  void Apply();
};

}  // namespace fc
