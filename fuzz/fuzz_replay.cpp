// Any bytes as a replay: the reader either refuses them with a reason, or gives back a replay
// whose every value is inside the bounds playback trusts, in frame order, at most one end and
// that one last; written out again line by line, it reads back as the very same replay.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "game/replay.h"

namespace fc {
namespace {

using replay::Event;

bool SameEvent(const Event& a, const Event& b) {
  return a.kind == b.kind && a.frame == b.frame && a.text == b.text && a.step == b.step && a.skip == b.skip &&
         a.x == b.x && a.y == b.y && a.turn == b.turn && a.state == b.state && a.seed == b.seed && a.draws == b.draws &&
         a.loadTip == b.loadTip && a.clock.frames == b.clock.frames && a.clock.real == b.clock.real &&
         a.clock.game == b.clock.game && a.clock.scale == b.clock.scale && a.result == b.result;
}

void Check(std::string_view text) {
  std::string why;
  auto r = replay::Parse(text, &why);
  if (!r) {
    FC_FUZZ_REQUIRE(!why.empty(), "a refusal without a reason");
    return;
  }
  FC_FUZZ_REQUIRE(r->events.size() <= replay::kMaxEvents);
  int64_t last = 0;
  for (size_t i = 0; i < r->events.size(); ++i) {
    const Event& e = r->events[i];
    FC_FUZZ_REQUIRE(e.frame >= last && e.frame <= replay::kMaxFrame, "a frame out of order or range");
    last = e.frame;
    FC_FUZZ_REQUIRE(e.kind != Event::Kind::kEnd || i + 1 == r->events.size(), "an end before the last event");
    switch (e.kind) {
      case Event::Kind::kStep: FC_FUZZ_REQUIRE(e.step > 0 && e.step <= 1); break;
      case Event::Kind::kSkip: FC_FUZZ_REQUIRE(e.skip > 0 && e.skip <= 1e7); break;
      case Event::Kind::kTap:
        FC_FUZZ_REQUIRE(std::abs(e.x) <= replay::kMaxCell && std::abs(e.y) <= replay::kMaxCell);
        break;
      case Event::Kind::kKey: FC_FUZZ_REQUIRE(replay::KeyFromName(e.text) > 0); break;
      case Event::Kind::kClick:
        FC_FUZZ_REQUIRE(!e.text.empty() && e.text.size() <= replay::kMaxNameBytes);
        break;
      case Event::Kind::kLoad:
        FC_FUZZ_REQUIRE(e.draws <= replay::kMaxDraws && std::isfinite(e.clock.real) && std::isfinite(e.clock.game));
        break;
      default: break;
    }
  }
  // What was read, written again, reads as the same.
  std::string again = replay::HeaderLine(*r) + "\n";
  for (const Event& e : r->events) again += replay::EventLine(e) + "\n";
  auto back = replay::Parse(again, &why);
  FC_FUZZ_REQUIRE(back, "a replay that does not read back: " + why);
  FC_FUZZ_REQUIRE(back->version == r->version && back->settings == r->settings && back->seed == r->seed &&
                  back->draws == r->draws && back->lead == r->lead && back->events.size() == r->events.size());
  for (size_t i = 0; i < r->events.size(); ++i)
    FC_FUZZ_REQUIRE(SameEvent(back->events[i], r->events[i]),
                    "an event that reads back otherwise: " + replay::EventLine(r->events[i]));
}

}  // namespace
}  // namespace fc

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fc::Check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
