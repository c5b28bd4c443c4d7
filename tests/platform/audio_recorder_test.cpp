// The headless audio device remembers what the tests look at, the latest calls, and no more:
// a process that plays thousands of games must not grow with every sound.
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "support/game_harness.h"

namespace fc {
namespace {

TEST(AudioRecorder, KeepsTheLatestCallsInOrderAndNoMore) {
  test::GameHarness h(1, FC_ASSET_SOURCE_DIR, test::GameHarness::Setup::kEngine);
  Engine& engine = h.engine();
  h.LoadEmpty();
  auto& rec = dynamic_cast<RecorderAudioDevice&>(engine.backend().Audio());
  AudioSource* src = engine.scenes.active()->CreateGameObject("Source")->AddComponent<AudioSource>();
  auto clip = std::make_shared<AudioClip>();
  clip->path = "Audio/demage";

  constexpr int kCalls = 10 * static_cast<int>(RecorderAudioDevice::kHistory) + 7;
  const uint64_t before = rec.calls;
  for (int i = 0; i < kCalls; ++i) src->PlayOneShot(clip, static_cast<float>(i) / kCalls);
  src->Stop();

  EXPECT_EQ(rec.calls - before, static_cast<uint64_t>(kCalls) + 1);
  ASSERT_EQ(rec.events.size(), RecorderAudioDevice::kHistory);
  EXPECT_EQ(rec.events.back().kind, RecorderAudioDevice::Event::Kind::Stop) << "the newest call is last";
  // The one-shots kept are the latest ones, oldest first.
  for (size_t i = 0; i + 1 < rec.events.size(); ++i) {
    const int call = kCalls - static_cast<int>(RecorderAudioDevice::kHistory) + 1 + static_cast<int>(i);
    ASSERT_EQ(rec.events[i].kind, RecorderAudioDevice::Event::Kind::OneShot);
    EXPECT_FLOAT_EQ(rec.events[i].volume, static_cast<float>(call) / kCalls) << i;
  }
  rec.events.clear();
  src->PlayOneShot(clip);
  EXPECT_EQ(rec.events.size(), 1u) << "a test may start afresh";
}

}  // namespace
}  // namespace fc
