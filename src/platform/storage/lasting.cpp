/*
 * Answers what became of a numbered change by comparing it with two marks, kept and lost, in the
 * current engine's record. Without an engine, reports are dropped.
 */
#include "platform/storage/lasting.h"

#include <algorithm>

#include "platform/engine.h"

namespace fc {

namespace {
Lasting::Record* Current() { return Engine::HasCurrent() ? &Engine::Current().storage.lasting() : nullptr; }
}  // namespace

uint64_t Lasting::Newest() {
  const Record* r = Current();
  return r ? r->newest : 0;
}

Lasting::Fate Lasting::FateOf(uint64_t change) {
  const Record* r = Current();
  // Kept is tested first and wins. With kept 2, lost 4 and newest 5, change 2 is kept, 3 is lost
  // and 5 is pending.
  if (!r || change <= r->kept) return Fate::kKept;
  if (change <= r->lost) return Fate::kLost;
  return Fate::kPending;
}

bool Lasting::Available() {
  const Record* r = Current();
  return !r || r->available;
}

void Lasting::SetKeeper(Keeper keeper) {
  if (Record* r = Current()) r->keeper = keeper;
}
void Lasting::SetAvailable(bool available) {
  if (Record* r = Current()) r->available = available;
}
void Lasting::KeptUpTo(uint64_t change) {
  // The mark never moves back and never passes the newest change.
  if (Record* r = Current()) r->kept = std::max(r->kept, std::min(change, r->newest));
}
void Lasting::LostUpTo(uint64_t change) {
  if (Record* r = Current()) r->lost = std::max(r->lost, std::min(change, r->newest));
}

uint64_t Lasting::NoteChange() {
  Record* r = Current();
  return r ? r->NoteChange() : 0;
}

uint64_t Lasting::Record::NoteChange() {
  // Numbered before the keeper runs: a report from inside the call is capped at newest.
  const uint64_t n = ++newest;
  if (keeper)
    keeper(n);
  else
    kept = n;
  return n;
}

}  // namespace fc
