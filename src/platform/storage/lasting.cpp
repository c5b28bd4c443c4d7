#include "platform/storage/lasting.h"

#include <algorithm>

namespace fc {

namespace {
uint64_t g_newest = 0, g_kept = 0, g_lost = 0;
bool g_available = true;
Lasting::Keeper g_keeper = nullptr;
}  // namespace

uint64_t Lasting::Newest() { return g_newest; }

Lasting::Fate Lasting::FateOf(uint64_t change) {
  if (change <= g_kept) return Fate::kKept;
  if (change <= g_lost) return Fate::kLost;
  return Fate::kPending;
}

bool Lasting::Available() { return g_available; }
void Lasting::SetKeeper(Keeper keeper) { g_keeper = keeper; }
void Lasting::SetAvailable(bool available) { g_available = available; }
void Lasting::KeptUpTo(uint64_t change) { g_kept = std::max(g_kept, std::min(change, g_newest)); }
void Lasting::LostUpTo(uint64_t change) { g_lost = std::max(g_lost, std::min(change, g_newest)); }

uint64_t Lasting::NoteChange() {
  const uint64_t n = ++g_newest;
  if (g_keeper)
    g_keeper(n);
  else
    g_kept = n;
  return n;
}

}  // namespace fc
