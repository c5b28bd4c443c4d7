/*
 * Checks how the one AudioManager plays music and effects through two separate players, by reading
 * the events that a recording audio device logs. A test usually clears that log, calls the manager
 * or opens a scene, then counts the events that carry one player's id. Because the log is shared
 * by both players and keeps growing, a count covers everything since the last clear. Other checks
 * read the players' own clip, volume and mute state, which the log does not replace.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front_end_fixture.h"
#include "frontend/audio_manager.h"
#include "platform/audio/audio.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "scenes/scenes.h"

namespace fc::test {
namespace {

using Kind = RecorderAudioDevice::Event::Kind;

class Audio : public FrontEndTest {
 protected:
  // Dereferences the live manager without a null check, so a test that doubts its existence
  // asserts on AudioManager::Alive() first.
  AudioManager& A() const { return *AudioManager::Alive(); }
  void Clear() { Recorder().events.clear(); }
  // The events of one player, in order.
  std::vector<RecorderAudioDevice::Event> EventsOf(const AudioSource* s) const {
    std::vector<RecorderAudioDevice::Event> out;
    for (const auto& e : Recorder().events)
      if (e.source == s->id()) out.push_back(e);
    return out;
  }
  // An empty clip matches events with any clip, so a caller passing MusicClip() or SfxClip() gets
  // a strict count only while that sound has a path.
  int Count(const AudioSource* s, Kind kind, const std::string& clip = "") const {
    int n = 0;
    for (const auto& e : EventsOf(s)) n += e.kind == kind && (clip.empty() || e.clip == clip);
    return n;
  }
  std::string MusicClip() const { return FindClip(A().musicSounds, "BackgroundMusic"); }
  std::string SfxClip() const { return FindClip(A().sfxSounds, "demage"); }
  // Returns the path of the first entry that has both this exact name and a clip; a missing name
  // and an entry without a clip both give "".
  static std::string FindClip(const std::vector<Sound>& list, const std::string& name) {
    for (const Sound& s : list)
      if (s.name == name && s.clip) return s.clip->path;
    return "";
  }
  int AudioManagerCount() const {
    int n = 0;
    engine_.scenes.ForEachObject([&](GameObject& o) {
      // A manager already marked for destruction may still be visited, so it is left out of the
      // count.
      if (!o.destroyPending()) n += static_cast<int>(o.GetComponents<AudioManager>().size());
    });
    return n;
  }
};

TEST_F(Audio, TheGameHasItsMusicAndItsHitSound) {
  ASSERT_NE(AudioManager::Alive(), nullptr) << "made before the menu first asks for music";
  ASSERT_NE(A().musicSource, nullptr);
  ASSERT_NE(A().sfxSource, nullptr);
  EXPECT_NE(A().musicSource, A().sfxSource);
  EXPECT_FALSE(MusicClip().empty());
  EXPECT_FALSE(SfxClip().empty());
}

TEST_F(Audio, OneManagerLivesAcrossEverySceneLoadAndItsPlayersWithIt) {
  AudioManager* first = AudioManager::Alive();
  ASSERT_NE(first, nullptr);
  // ObjectRef is tested after each load instead of a raw pointer, which would dangle if the scene
  // took the player with it.
  ObjectRef music(A().musicSource->gameObject()), sfx(A().sfxSource->gameObject());
  // Each scene comes up twice, so the manager also has to survive a return to a scene that was
  // open before.
  for (const char* scene : {"MainMenu", "Tutorial", "MainMenu", "Tutorial"}) {
    SCOPED_TRACE(scene);
    Open(scene);
    EnsureAudioManager();  // the app may ask again; it still makes only one
    Step();
    EXPECT_EQ(AudioManager::Alive(), first);
    EXPECT_EQ(AudioManagerCount(), 1);
    EXPECT_TRUE(music.Get()) << "the music player must not go with a scene";
    EXPECT_TRUE(sfx.Get());
  }
  EXPECT_EQ(Count(first->musicSource, Kind::Stop), 0) << "music plays on without a break";
}

TEST_F(Audio, ALaterManagerRemovesItselfAndLeavesTheMusicPlaying) {
  Open("MainMenu");
  AudioManager* first = AudioManager::Alive();
  // Opening the menu starts the music, so the log is emptied here; otherwise that Play would break
  // the zero-event check below.
  Clear();
  GameObject* second = engine_.scenes.active()->CreateGameObject("SecondAudioManager");
  ObjectRef secondRef(second);
  second->AddComponent<AudioManager>();
  Step();
  EXPECT_FALSE(secondRef.Get());
  EXPECT_EQ(AudioManager::Alive(), first);
  EXPECT_EQ(AudioManagerCount(), 1);
  EXPECT_EQ(EventsOf(first->musicSource).size(), 0u);
  first->PlaySFX("demage");
  EXPECT_EQ(Count(first->sfxSource, Kind::OneShot), 1);
}

TEST_F(Audio, SoundsAreFoundByTheirExactNameAndUnknownNamesAreIgnored) {
  struct Case {
    const char* name;
    bool music;  // PlayMusic, else PlaySFX
    bool plays;
  };
  const Case cases[] = {
      {"BackgroundMusic", true, true},  {"demage", false, true},
      {"backgroundmusic", true, false}, {"BackgroundMusic ", true, false},
      {"", true, false},                {"Demage", false, false},
      {"damage", false, false},         {"demage", true, false},  // lists are separate
      {"NoSuchSound", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.music ? "music " : "sfx ") + "\"" + c.name + "\"");
    Clear();
    // An unknown name must leave the player's clip alone as well as log nothing, so the clip is
    // remembered before the call.
    const auto clipBefore = A().musicSource->clip;
    if (c.music)
      A().PlayMusic(c.name);
    else
      A().PlaySFX(c.name);
    if (!c.plays) {
      EXPECT_TRUE(Recorder().events.empty());
      EXPECT_EQ(A().musicSource->clip, clipBefore);
      continue;
    }
    // Stops the test unless there is exactly one event, which also makes reading events[0] valid.
    ASSERT_EQ(Recorder().events.size(), 1u);
    const auto& e = Recorder().events[0];
    if (c.music) {
      EXPECT_EQ(e.kind, Kind::Play);
      EXPECT_EQ(e.source, A().musicSource->id());
      EXPECT_EQ(e.clip, MusicClip());
    } else {
      EXPECT_EQ(e.kind, Kind::OneShot);
      EXPECT_EQ(e.source, A().sfxSource->id());
      EXPECT_EQ(e.clip, SfxClip());
    }
  }
}

TEST_F(Audio, AMusicWithoutItsFileSilencesTheOldOne) {
  // A known name with a null clip takes a different path from an unknown name: it clears the
  // player's clip and stops it, where an unknown name changes nothing.
  A().musicSounds.push_back({"Lost", nullptr, 1});
  A().PlayMusic("BackgroundMusic");
  Clear();
  A().PlayMusic("Lost");
  EXPECT_EQ(A().musicSource->clip, nullptr);
  EXPECT_EQ(Count(A().musicSource, Kind::Stop), 1) << "the player holds no clip, so nothing may play on";
  A().PlayMusic("BackgroundMusic");
  EXPECT_EQ(Count(A().musicSource, Kind::Play, MusicClip()), 1);
}

TEST_F(Audio, HitsInQuickSuccessionOverlap) {
  A().PlayMusic("BackgroundMusic");
  const auto sfxClip = A().sfxSource->clip;
  Clear();
  A().PlaySFX("demage");
  // Puts the two hits in different frames, so the second is a new request while the first may
  // still be sounding.
  Step();
  A().PlaySFX("demage");
  EXPECT_EQ(Count(A().sfxSource, Kind::OneShot, SfxClip()), 2);
  EXPECT_EQ(Count(A().sfxSource, Kind::Stop), 0);
  EXPECT_EQ(Count(A().sfxSource, Kind::Play), 0) << "a one-shot never replaces the player's own sound";
  EXPECT_EQ(A().sfxSource->clip, sfxClip);
  EXPECT_TRUE(EventsOf(A().musicSource).empty()) << "the music goes on";
}

TEST_F(Audio, MutingOnePlayerLeavesTheOtherAudible) {
  const float musicVolume = A().musicSource->volume();
  const float sfxVolume = A().sfxSource->volume();
  ASSERT_GT(musicVolume, 0);
  ASSERT_GT(sfxVolume, 0);

  A().ToggleMusic();
  EXPECT_TRUE(A().musicSource->mute());
  EXPECT_FALSE(A().sfxSource->mute());
  Clear();
  A().PlaySFX("demage");
  A().PlayMusic("BackgroundMusic");
  // A muted player still logs its event, only at volume 0, so both calls are counted. The order
  // follows the calls: index 0 is the effect, index 1 the music.
  ASSERT_EQ(Recorder().events.size(), 2u);
  EXPECT_FLOAT_EQ(Recorder().events[0].volume, sfxVolume) << "effects still heard";
  EXPECT_FLOAT_EQ(Recorder().events[1].volume, 0) << "music silent";
  A().ToggleMusic();
  EXPECT_FALSE(A().musicSource->mute());
  EXPECT_FLOAT_EQ(A().musicSource->volume(), musicVolume);

  A().ToggleSFX();
  EXPECT_TRUE(A().sfxSource->mute());
  EXPECT_FALSE(A().musicSource->mute());
  Clear();
  A().PlaySFX("demage");
  A().PlayMusic("BackgroundMusic");
  ASSERT_EQ(Recorder().events.size(), 2u);
  EXPECT_FLOAT_EQ(Recorder().events[0].volume, 0) << "effects silent";
  EXPECT_FLOAT_EQ(Recorder().events[1].volume, musicVolume) << "music still heard";
  A().ToggleSFX();
  EXPECT_FALSE(A().sfxSource->mute());
}

TEST_F(Audio, VolumesArePerPlayer) {
  // The two values differ, so a setter that reached the wrong player or both would show up below.
  A().MusicVolume(0.25f);
  A().SFXVolume(0.75f);
  EXPECT_FLOAT_EQ(A().musicSource->volume(), 0.25f);
  EXPECT_FLOAT_EQ(A().sfxSource->volume(), 0.75f);
  Clear();
  A().PlaySFX("demage");
  ASSERT_EQ(Recorder().events.size(), 1u);
  EXPECT_FLOAT_EQ(Recorder().events[0].volume, 0.75f) << "the sound's own volume is not applied";
}

TEST_F(Audio, TheMenuRestartsTheMusicEachTimeItIsShown) {
  const std::string clip = MusicClip();
  // Cleared before the menu opens so that its first Play is counted. The counts then add up over
  // the visits: 1 after the menu, still 1 after ten steps and the tutorial, 2 after the return.
  Clear();
  Open("MainMenu");
  EXPECT_EQ(Count(A().musicSource, Kind::Play, clip), 1);
  Step(10);
  EXPECT_EQ(Count(A().musicSource, Kind::Play, clip), 1) << "once per visit, not per frame";
  Open("Tutorial");
  EXPECT_EQ(Count(A().musicSource, Kind::Play, clip), 1) << "only the menu starts music";
  Open("MainMenu");
  EXPECT_EQ(Count(A().musicSource, Kind::Play, clip), 2);
}

}  // namespace
}  // namespace fc::test
