// In a sanitizer build, the screenshot mode, text drawing through the system's font included,
// leaves no leak: any leak of ours there shows as a failure, not hidden behind a library's.
#include <gtest/gtest.h>

#include "app/app_run.h"
#include "support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#define FC_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FC_LEAK_CHECK 1
#endif
#endif

#ifdef FC_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace fc {
namespace {

TEST(ScreenshotLeaks, TheScreenshotModeLeavesNothingUnfreed) {
#ifndef FC_LEAK_CHECK
  GTEST_SKIP() << "only a sanitizer build can tell";
#else
  test::TempDir dir;
  for (const char* scene : {"Main", "MainMenu"}) {
    test::RunResult r = test::RunApp({"--screenshot", (dir.path() / "shot.png").string(), "--scene", scene});
    ASSERT_EQ(r.code, 0) << r.err;
  }
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the leak report is on stderr";
#endif
}

}  // namespace
}  // namespace fc
