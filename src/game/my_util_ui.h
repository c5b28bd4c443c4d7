#pragma once

namespace fc {

// MyUtil's input switch (the toolkit's parts: world/my_util.h).
namespace MyUtil {

// GameManager::inputValidity and the buttons under "BottomMenuPanel" together.
bool SwitchBaseInputValidity(bool inputValidity);

}  // namespace MyUtil

}  // namespace fc
