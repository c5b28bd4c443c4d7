/*
 * Drives the game's front end for the tests: scenes are loaded, objects are found by name and
 * buttons are clicked directly, without simulated touches. Lookups search the active scene afresh
 * on each call, so after a scene change they see the new scene. The writing helpers put a save or
 * a record of runs on disk, for a scene opened afterwards to read.
 */
#include "front_end_fixture.h"

#include "frontend/main_menu_manager.h"
#include "frontend/tutorial_manage.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "scenes/scenes.h"
#include "support/game_harness.h"
#include "world/my_util.h"
#include "world/run_record.h"

namespace fc::test {

void FrontEndTest::Step(int frames) { harness_.Step(frames); }

void FrontEndTest::Open(const std::string& scene) {
  // A failed load returns from Open only; the calling test carries on with whatever scene is
  // active.
  ASSERT_TRUE(engine_.scenes.LoadNow(scene));
  Step();
}

GameObject* FrontEndTest::Object(const std::string& name) const {
  // The first match in scene order wins when names repeat, and an object already marked for
  // destruction counts as gone.
  if (Scene* s = engine_.scenes.active())
    for (auto& o : s->objects())
      if (o->name == name && !o->destroyPending()) return o.get();
  return nullptr;
}

Button* FrontEndTest::ButtonNamed(const std::string& name) const {
  return ComponentOf<Button>(Object(name));
}

bool FrontEndTest::Press(const std::string& name) {
  Button* b = ButtonNamed(name);
  // EXPECT, not ASSERT: ASSERT returns without a value, which a bool function cannot do.
  EXPECT_NE(b, nullptr) << "no button " << name;
  return b && b->Click();
}

std::vector<std::string> FrontEndTest::UsableButtons() const {
  std::vector<std::string> out;
  if (Scene* s = engine_.scenes.active())
    for (auto& o : s->objects())
      if (auto* b = o->GetComponent<Button>(); b && b->interactable && o->activeInHierarchy())
        out.push_back(o->name);
  return out;
}

MainMenuManager* FrontEndTest::Menu() const { return ComponentOf<MainMenuManager>(Object("MainMenuManager")); }
TutorialManage* FrontEndTest::TutorialManager() const { return ComponentOf<TutorialManage>(Object("TutorialManage")); }

void FrontEndTest::WriteSave() { MyUtil::SaveSaveData(); }

void FrontEndTest::WriteRecordOfWins(int runs, const std::function<void(int, RunEntry&)>& edit) {
  std::vector<RunEntry> list;
  for (int i = 0; i < runs; ++i) {
    RunEntry e;
    e.finished = "2026-12-26";
    e.finishedAt = i;
    e.seed = static_cast<uint64_t>(i);
    e.won = true;
    e.turns = 10 + i;
    // Runs after the defaults are set, so it can replace them.
    if (edit) edit(i, e);
    list.push_back(e);
  }
  harness_.WriteData(RunRecord::kFileName, RunRecord::ToJson(list));
}
bool FrontEndTest::HasSave() const { return MyUtil::hasSaveFile(); }

RecorderAudioDevice& FrontEndTest::Recorder() const {
  auto* r = dynamic_cast<RecorderAudioDevice*>(&engine_.backend().Audio());
  EXPECT_NE(r, nullptr);
  return *r;
}

}  // namespace fc::test
