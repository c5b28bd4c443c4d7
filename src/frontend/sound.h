#pragma once
#include <memory>
#include <string>

#include "platform/audio/audio.h"

namespace fc {

// A named clip, filled by the designer.
struct Sound {
  std::string name;
  std::shared_ptr<const AudioClip> clip;
  float volume = 1.0f;  // designer's note; not applied
};

}  // namespace fc
