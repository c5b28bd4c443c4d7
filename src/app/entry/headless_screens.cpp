// The app without a drawing backend: the bot plays, the window and the screenshot are absent.
#include "app/screens.h"
#include "platform/core/text_out.h"

namespace fc::app {

namespace {
int HeadlessOnly() {
  WriteText(stderr, "farcorner: this build has no window; run it with --headless --autoplay\n");
  return 2;
}
}  // namespace

int Screenshot(Engine&, const Options&) { return HeadlessOnly(); }
int RunWindow(Engine&, const Options&) { return HeadlessOnly(); }
int RunInUseWindow(Engine&, const Options&) { return HeadlessOnly(); }
int RunReplayWindow(Engine&, const Options&, std::shared_ptr<ReplayRecorder>) { return HeadlessOnly(); }

}  // namespace fc::app
