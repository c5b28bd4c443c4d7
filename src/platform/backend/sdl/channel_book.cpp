/*
 * Keeps account of which source holds each mixer channel, how loud that channel should be and
 * until when something is heard. After Claim picks a slot, ChannelVolume gives its volume and
 * SetEnd takes the sound's end, from which QuietAt and Busy are worked out. Owner 0 marks a free
 * slot, so such a slot has volume 0 and accepts no end.
 */
#include "platform/backend/sdl/channel_book.h"

#include <algorithm>
#include <limits>

namespace fc::sdl {

ChannelBook::ChannelBook(int channels) : slots_(static_cast<size_t>(std::max(0, channels))) {}

int ChannelBook::Claim(int source, bool own, float volume, const IsPlaying& playing) {
  if (slots_.empty()) return -1;
  // A source the book has not heard of yet plays at the volume it asks for; that volume
  // becomes the source's, so a later change scales from it.
  float scale = 1;
  // A source at 0.5 that asks for 0.25 gets scale 0.5, so raising the source to 1 later gives the
  // channel 0.5. At source volume 0 there is nothing to divide by and the scale stays 1.
  auto v = volumes_.find(source);
  if (v == volumes_.end())
    volumes_[source] = volume;
  else if (v->second > 0)
    scale = volume / v->second;

  int ch = own ? OwnChannel(source) : -1;
  if (ch < 0) {
    for (int i = 0; i < channelCount(); ++i)
      if (!playing(i)) {
        ch = i;
        break;
      }
  }
  if (ch < 0) {
    // Every channel plays: prefer the oldest one-shot over anyone's own sound.
    auto older = [&](int a, int b) {
      const Slot &x = slots_[a], &y = slots_[b];
      if (x.own != y.own) return !x.own;
      return x.started < y.started;
    };
    ch = 0;
    for (int i = 1; i < channelCount(); ++i)
      if (older(i, ch)) ch = i;
  }
  // The clock grows with each claim, so a smaller started means an older sound. endsAt goes back
  // to 0, so the previous sound's end does not carry over.
  slots_[ch] = {source, own, ++clock_, scale};
  return ch;
}

void ChannelBook::Release(int channel) {
  if (channel >= 0 && channel < channelCount()) slots_[channel] = {};
}

int ChannelBook::OwnChannel(int source) const {
  for (int i = 0; i < channelCount(); ++i)
    if (slots_[i].owner == source && slots_[i].own) return i;
  return -1;
}

int ChannelBook::OwnerOf(int channel) const {
  return channel >= 0 && channel < channelCount() ? slots_[channel].owner : 0;
}

std::vector<int> ChannelBook::ChannelsOf(int source) const {
  std::vector<int> out;
  // Free slots have owner 0, so asking for source 0 would otherwise list them.
  for (int i = 0; i < channelCount(); ++i)
    if (slots_[i].owner == source && source != 0) out.push_back(i);
  return out;
}

void ChannelBook::SetSourceVolume(int source, float volume) { volumes_[source] = std::clamp(volume, 0.0f, 1.0f); }

float ChannelBook::SourceVolume(int source) const {
  auto it = volumes_.find(source);
  return it == volumes_.end() ? 1.0f : it->second;
}

float ChannelBook::ChannelVolume(int channel) const {
  if (channel < 0 || channel >= channelCount() || slots_[channel].owner == 0) return 0;
  const Slot& s = slots_[channel];
  return std::clamp(SourceVolume(s.owner) * s.scale, 0.0f, 1.0f);
}

void ChannelBook::SetEnd(int channel, double endsAt) {
  // The end only moves later: with 5.0 set, 4.8 changes nothing.
  if (channel >= 0 && channel < channelCount() && slots_[channel].owner != 0) slots_[channel].endsAt = std::max(slots_[channel].endsAt, endsAt);
}

bool ChannelBook::MusicHeard() const { return musicOwner != 0 && !paused && SourceVolume(musicOwner) > 0; }

bool ChannelBook::Busy(double now) const { return QuietAt(now) > now; }

double ChannelBook::QuietAt(double now) const {
  if (MusicHeard()) return std::numeric_limits<double>::infinity();
  // Starting from now keeps ends already past from counting, and Busy is then false.
  double quiet = now;
  for (const Slot& s : slots_)
    if (s.owner != 0) quiet = std::max(quiet, s.endsAt);
  return quiet;
}

}  // namespace fc::sdl
