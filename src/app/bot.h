#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace fc {
class Engine;
}

namespace fc::app {

struct BotResult {
  uint64_t seed = 0;
  bool won = false;
  int turns = 0;
  int mapsVisited = 0;
  int worldX = 0, worldY = 0;
  int hp = 0, food = 0, action = 0;
  int64_t frames = 0;
  std::string end;  // "won", "dead" or "turn_limit"
};

// Plays one whole game as a player would: taps cells through the engine's pointer input and
// presses buttons through the widgets' click. It reads the screen's state, never writes it.
// `afterTurn` (optional) runs whenever the player's turn comes back, for checks.
BotResult PlayGame(Engine& engine, uint64_t seed, bool continueGame, int maxTurns,
                   const std::function<void()>& afterTurn = {});
std::string ToJson(const BotResult& r);

}  // namespace fc::app
