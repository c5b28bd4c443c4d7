#pragma once
#include <cstdint>

namespace fc {

// Whether changes to the data folder last beyond this run. Every durable write, rename or
// removal in the folder is one change, numbered from 1. Natively a change is kept once the
// call that made it returns (it is fsynced); a backend whose storage lies elsewhere (a
// browser's IndexedDB) installs a keeper and reports later which changes reached it.
class Lasting {
 public:
  enum class Fate { kKept, kPending, kLost };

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
  using Keeper = void (*)(uint64_t change);
  static void SetKeeper(Keeper keeper);
  static void SetAvailable(bool available);
  // Every change up to n is kept.
  static void KeptUpTo(uint64_t change);
  // Every change up to n that is not kept is lost.
  static void LostUpTo(uint64_t change);

  // Storage's side: numbers a change just made durable in the folder and hands it on.
  static uint64_t NoteChange();
};

}  // namespace fc
