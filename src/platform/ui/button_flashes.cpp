#include "platform/ui/button_flashes.h"

#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui.h"

namespace fc {

void ButtonFlashes::Note(Button* b) {
  for (const Flash& f : flashing_)
    if (f.button == b) return;
  flashing_.push_back({b->gameObject()->id(), b});
}

void ButtonFlashes::CountDown(const Engine& engine) {
  // The object handle guards the pointer: a button goes only with its object.
  std::erase_if(flashing_, [&engine](const Flash& f) {
    if (!engine.Resolve(f.object)) return true;
    if (f.button->clickFrames > 0) --f.button->clickFrames;
    return f.button->clickFrames <= 0;
  });
}

}  // namespace fc
