#pragma once
#include <cstdint>

namespace fc {

// Whether changes to the data folder last beyond this run. Every durable write, rename or
// removal in the folder is one change, numbered from 1. Natively a change is kept once the
// call that made it returns (it is fsynced); a backend whose storage lies elsewhere (a
// browser's IndexedDB) installs a keeper and reports later which changes reached it.
// The numbers are each engine's (its Storage's Record); these ask the current engine's, and
// with no engine running know of no change.
class Lasting {
 public:
  enum class Fate { kKept, kPending, kLost };
  using Keeper = void (*)(uint64_t change);

  // One data folder's changes and what became of them.
  struct Record {
    uint64_t newest = 0, kept = 0, lost = 0;
    bool available = true;
    Keeper keeper = nullptr;
    uint64_t NoteChange();
  };

  // The number of the newest change; 0 before the first.
  static uint64_t Newest();
  // What became of change n. A lost change turns kept once a later change is kept: the
  // keeper stores the whole folder as it stands, so that change is then in it too.
  static Fate FateOf(uint64_t change);
  // False when the storage refused this visit from the start (a browser in a private mode,
  // IndexedDB blocked): nothing written now will be there next time.
  static bool Available();

  // ---- the backend's side ----
  // Called once per change, right after it is made; it must start keeping it at once and
  // report through KeptUpTo / LostUpTo, later or from inside the call. nullptr: every
  // change is kept as it is made.
  static void SetKeeper(Keeper keeper);
  static void SetAvailable(bool available);
  // Every change up to n is kept.
  static void KeptUpTo(uint64_t change);
  // Every change up to n that is not kept is lost.
  static void LostUpTo(uint64_t change);

  // Numbers a change just made durable in the current engine's folder and hands it on (a
  // Storage numbers its own in its Record).
  static uint64_t NoteChange();
};

}  // namespace fc
