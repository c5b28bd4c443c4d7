#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace fc::sdl {

// Which audio source owns which mixer channel and the music, and each source's volume.
// Kept apart from SDL_mixer so the rules can be tested without a device. A channel whose
// sound has ended is free again, whoever owned it; the mixer says which ones still play.
class ChannelBook {
 public:
  using IsPlaying = std::function<bool(int channel)>;
  explicit ChannelBook(int channels);

  int channelCount() const { return static_cast<int>(slots_.size()); }

  // The channel for a new sound of `source`. own = the source's own sound (Play without
  // loop): it takes the channel of the source's earlier own sound, which the caller stops
  // first. A one-shot takes a free channel; with none free it takes the one-shot that
  // started longest ago, so the newest sounds are heard. `volume` is what the source asked
  // for (its volume times the one-shot's scale); the book keeps the scale, so a later
  // SetSourceVolume re-applies it. -1 only when there are no channels at all.
  int Claim(int source, bool own, float volume, const IsPlaying& playing);
  void Release(int channel);

  int OwnChannel(int source) const;
  int OwnerOf(int channel) const;
  // Channels the source still holds (its own sound and its one-shots), ascending.
  std::vector<int> ChannelsOf(int source) const;

  void SetSourceVolume(int source, float volume);
  float SourceVolume(int source) const;  // 1 for a source never heard of
  // What the channel should play at now: its owner's volume times its scale.
  float ChannelVolume(int channel) const;

  int musicOwner = 0;  // source whose looping clip is the music; 0 none

  // A running sound device wakes for every buffer even when it plays silence, so it runs
  // only while something is heard: the music (not paused, volume above 0) or a sound that has
  // not ended yet (muted or not: it may be unmuted before its end). Times are seconds on the
  // caller's clock.
  bool paused = false;  // out of sight: the music waits, sounds that started play out
  void SetEnd(int channel, double endsAt);  // not before what was set since its Claim
  bool MusicHeard() const;
  bool Busy(double now) const;
  // When the device may stop if nothing new starts: now when it may already, +inf while the
  // music is heard.
  double QuietAt(double now) const;

 private:
  struct Slot {
    int owner = 0;
    bool own = false;
    uint64_t started = 0;
    float scale = 1;
    double endsAt = 0;
  };
  std::vector<Slot> slots_;
  std::map<int, float> volumes_;
  uint64_t clock_ = 0;
};

}  // namespace fc::sdl
