#pragma once
#include <memory>

namespace fc {

class MainMapData;

// The world save's record of the map the player is on, or nullptr when there is none.
std::shared_ptr<MainMapData> CurrentMapRecord();

}  // namespace fc
