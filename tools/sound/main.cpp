// soundgen <assets-dir>
// Synthesises the game's music loop and effects into <assets-dir>/Audio.
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "synth.hpp"
#include "wav.hpp"

using namespace snd;

namespace {

// ---------- music: 90 BPM, A minor, 28 bars ----------

constexpr int kMusicRate = 22050;  // plenty for soft pads, half the file size
// Seconds per beat, about 0.667. A bar has four beats, so 28 bars last about 74.7 s.
constexpr double kBeat = 60.0 / 90.0;
constexpr int kBars = 28;

// Both fields hold MIDI note numbers. The arpeggio in music() reuses the pad notes one or two
// octaves up.
struct Chord {
  int bass;
  std::array<int, 3> pad;
};
const Chord kAm{45, {57, 60, 64}}, kF{41, {53, 57, 60}}, kC{48, {55, 60, 64}}, kG{43, {55, 59, 62}},
    kDm{38, {57, 62, 65}}, kE{40, {56, 59, 64}};
// One chord per bar, counted from 0. music() and melody() address sections by bar number (4, 12,
// 20, 26), so moving a section here means changing those numbers too.
const std::array<Chord, kBars> kChords = {kAm, kF, kC, kG,                          // intro
                                          kAm, kF, kC, kG, kAm, kF, kE, kE,         // theme
                                          kDm, kAm, kF, kC, kDm, kAm, kE, kE,       // lift
                                          kAm, kF, kC, kG, kF, kE,                  // theme again
                                          kAm, kAm};                                // settle

// Position and length are in beats within a zero-based bar, so a length of 1.5 is a dotted
// quarter.
struct Note {
  int bar;
  double beat, length;
  int midi;
};

// Builds the tune for bars 4 to 26. The intro and bar 27 have no melody, which leaves the loop
// point clear.
std::vector<Note> melody() {
  std::vector<Note> m;
  // Each row is {beat, length, MIDI note}; the note travels as a double and is cast back to int
  // here.
  auto bar = [&](int b, std::initializer_list<std::array<double, 3>> notes) {
    for (auto& n : notes) m.push_back({b, n[0], n[1], static_cast<int>(n[2])});
  };
  // theme
  bar(4, {{0, 1.5, 76}, {1.5, 0.5, 74}, {2, 1, 72}, {3, 1, 71}});
  bar(5, {{0, 2, 72}, {2, 1, 69}, {3, 1, 72}});
  bar(6, {{0, 1.5, 79}, {1.5, 0.5, 77}, {2, 1, 76}, {3, 1, 72}});
  bar(7, {{0, 3, 74}, {3, 1, 71}});
  bar(8, {{0, 1.5, 76}, {1.5, 0.5, 74}, {2, 1, 72}, {3, 1, 76}});
  bar(9, {{0, 1, 77}, {1, 1, 76}, {2, 1, 74}, {3, 1, 72}});
  bar(10, {{0, 2, 71}, {2, 1, 68}, {3, 1, 71}});
  bar(11, {{0, 3, 76}});
  // lift
  bar(12, {{0, 1.5, 81}, {1.5, 0.5, 79}, {2, 2, 77}});
  bar(13, {{0, 1, 76}, {1, 1, 72}, {2, 2, 76}});
  bar(14, {{0, 1.5, 77}, {1.5, 0.5, 76}, {2, 1, 74}, {3, 1, 72}});
  bar(15, {{0, 3, 79}, {3, 1, 76}});
  bar(16, {{0, 1.5, 81}, {1.5, 0.5, 79}, {2, 1, 77}, {3, 1, 81}});
  bar(17, {{0, 2, 84}, {2, 1, 83}, {3, 1, 81}});
  bar(18, {{0, 1, 80}, {1, 1, 83}, {2, 2, 80}});
  bar(19, {{0, 2, 76}, {2, 2, 71}});
  // theme again, ending lower
  bar(20, {{0, 1.5, 76}, {1.5, 0.5, 74}, {2, 1, 72}, {3, 1, 71}});
  bar(21, {{0, 2, 72}, {2, 1, 69}, {3, 1, 72}});
  bar(22, {{0, 1.5, 79}, {1.5, 0.5, 77}, {2, 1, 76}, {3, 1, 79}});
  bar(23, {{0, 2, 74}, {2, 1, 71}, {3, 1, 74}});
  bar(24, {{0, 1, 72}, {1, 1, 74}, {2, 2, 72}});
  bar(25, {{0, 2, 71}, {2, 2, 68}});
  bar(26, {{0, 4, 69}});
  return m;
}

// Converts a musical position to seconds: bar 4, beat 1.5 is beat 17.5, or about 11.67 s.
double startOf(int bar, double beat) { return (bar * 4 + beat) * kBeat; }

// Soft electric-piano tone: two-operator FM whose brightness fades quickly.
std::vector<float> bell(double hz, double held, double amp) {
  const Envelope env{0.006, 0.9, 0.15, 0.35};
  // The buffer includes the release tail, so a voice runs past its held time and overlaps the next
  // note instead of being cut off.
  const int n = static_cast<int>((held + env.release) * kMusicRate);
  std::vector<float> v(n);
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kMusicRate;
    // Modulation depth starts at 1.95 and settles towards 0.35, which makes the attack bright and
    // the tail nearly pure.
    double index = 1.6 * std::exp(-t / 0.25) + 0.35;
    double mod = std::sin(2 * kPi * hz * t) * index;
    // The ratio 2.001 sits slightly off the octave, so this partial drifts slowly against the FM
    // harmonics.
    double tone = std::sin(2 * kPi * hz * t + mod) + 0.12 * std::sin(2 * kPi * hz * 2.001 * t);
    v[i] = static_cast<float>(tone * env.at(t, held) * amp);
  }
  return v;
}

// Slow warm pad: a few harmonics on two slightly detuned voices.
std::vector<float> pad(double hz, double held, double amp) {
  // With sustain at 1.0 the decay time has no effect. The 0.9 s release overlaps the next bar's
  // 0.7 s attack, so chords cross-fade.
  const Envelope env{0.7, 10.0, 1.0, 0.9};
  const int n = static_cast<int>((held + env.release) * kMusicRate);
  std::vector<float> v(n);
  OnePole lp;
  lp.setCutoff(1400, kMusicRate);
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kMusicRate;
    double s = 0;
    // The two voices beat slowly against each other: at 220 Hz they are 0.66 Hz apart.
    for (double det : {0.9985, 1.0015}) {
      double f = hz * det;
      s += std::sin(2 * kPi * f * t) + 0.35 * std::sin(4 * kPi * f * t) + 0.12 * std::sin(6 * kPi * f * t);
    }
    double breathe = 0.85 + 0.15 * std::sin(2 * kPi * 0.23 * t);
    v[i] = lp.step(static_cast<float>(s * 0.5 * env.at(t, held) * amp * breathe));
  }
  return v;
}

// Three harmonics without a filter; the level falls from full towards 35% while the note is held.
std::vector<float> bass(double hz, double held, double amp) {
  const Envelope env{0.03, 0.6, 0.35, 0.25};
  const int n = static_cast<int>((held + env.release) * kMusicRate);
  std::vector<float> v(n);
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kMusicRate;
    double s = std::sin(2 * kPi * hz * t) + 0.25 * std::sin(4 * kPi * hz * t) + 0.08 * std::sin(6 * kPi * hz * t);
    v[i] = static_cast<float>(s * env.at(t, held) * amp);
  }
  return v;
}

// Takes no held time because the sound dies by itself: sustain is 0, and after 0.6 s only about 7%
// is left for the short release to remove.
std::vector<float> pluck(double hz, double amp) {
  const Envelope env{0.004, 0.22, 0.0, 0.05};
  const double held = 0.6;
  const int n = static_cast<int>((held + env.release) * kMusicRate);
  std::vector<float> v(n);
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kMusicRate;
    double s = std::sin(2 * kPi * hz * t) + 0.3 * std::sin(4 * kPi * hz * t) * std::exp(-t / 0.08);
    v[i] = static_cast<float>(s * env.at(t, held) * amp);
  }
  return v;
}

// The generator belongs to the caller and keeps advancing, so successive hits get different noise.
// Adding or removing a hit changes the ones after it.
std::vector<float> shaker(Rng& rng, double amp) {
  const int n = static_cast<int>(0.09 * kMusicRate);
  std::vector<float> v(n);
  float prev = 0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kMusicRate;
    float x = static_cast<float>(rng.uniform());
    float hp = x - prev;  // crude high-pass keeps it airy
    prev = x;
    v[i] = static_cast<float>(hp * std::min(1.0, t / 0.01) * std::exp(-t / 0.025) * amp);
  }
  return v;
}

// Mixes the voices into two buses: dry goes straight to the output, wet feeds the echo. Whatever
// runs past the end of the buffers is dropped by mixInto().
std::vector<float> music() {
  const double total = kBars * 4 * kBeat;
  const size_t n = static_cast<size_t>(total * kMusicRate);
  std::vector<float> dry(n, 0.0f), wet(n, 0.0f);
  auto at = [](double seconds) { return static_cast<long>(seconds * kMusicRate); };
  Rng rng(2024);
  for (int b = 0; b < kBars; ++b) {
    const Chord& c = kChords[b];
    const double t0 = startOf(b, 0), bar = 4 * kBeat;
    const bool last = b == kBars - 1;
    // pad, held across the bar; the final bar lets it ring out before the loop point
    for (int note : c.pad) mixInto(dry, at(t0), pad(midiHz(note), last ? bar * 0.45 : bar, 0.055), 1.0f);
    // bass: whole notes in the intro and the last bars, halves elsewhere
    const double bassHz = midiHz(c.bass);
    // The final bar gets no bass at all, so only its shortened pad has to die away.
    if (b < 4 || b >= 26) {
      if (!last) mixInto(dry, at(t0), bass(bassHz, bar * 0.9, 0.2), 1.0f);
    } else {
      mixInto(dry, at(t0), bass(bassHz, 1.7 * kBeat, 0.22), 1.0f);
      // Odd bars move to the fifth (7 semitones up) on beat 2, even bars repeat the root.
      mixInto(dry, at(t0 + 2 * kBeat), bass(midiHz(c.bass + (b % 2 ? 7 : 0)), 1.4 * kBeat, 0.18), 1.0f);
      // Every fourth bar adds a short octave note on the last half beat, leading into the next
      // bar.
      if (b % 4 == 3) mixInto(dry, at(t0 + 3.5 * kBeat), bass(midiHz(c.bass + 12), 0.4 * kBeat, 0.12), 1.0f);
    }
    // rolling arpeggio in the intro, the lift and the return
    const bool arp = b < 4 || (b >= 12 && b < 26);
    if (arp) {
      // Eight eighth notes per bar. For A minor (57, 60, 64) they are 69, 72, 76, 72, 81, 76, 72,
      // 76.
      const int tones[8] = {c.pad[0] + 12, c.pad[1] + 12, c.pad[2] + 12, c.pad[1] + 12,
                            c.pad[0] + 24, c.pad[2] + 12, c.pad[1] + 12, c.pad[2] + 12};
      // The intro swells bar by bar from 0.045 to 0.075, then later sections stay at 0.05.
      const double amp = b < 4 ? 0.045 + 0.01 * b : 0.05;
      for (int k = 0; k < 8; ++k) {
        std::vector<float> p = pluck(midiHz(tones[k]), amp * (k % 2 ? 0.7 : 1.0));
        mixInto(dry, at(t0 + k * 0.5 * kBeat), p, 0.8f);
        mixInto(wet, at(t0 + k * 0.5 * kBeat), p, 0.5f);
      }
    }
    // Shaker hits fall on the offbeats, and only in the lift.
    if (b >= 12 && b < 20)
      for (int k = 0; k < 4; ++k) mixInto(dry, at(t0 + (k + 0.5) * kBeat), shaker(rng, 0.05), 1.0f);
  }
  // Notes are held for 92% of their written length, and the bell's release carries over into the
  // next one.
  for (const Note& m : melody()) {
    std::vector<float> v = bell(midiHz(m.midi), m.length * kBeat * 0.92, 0.16);
    mixInto(dry, at(startOf(m.bar, m.beat)), v, 1.0f);
    mixInto(wet, at(startOf(m.bar, m.beat)), v, 0.6f);
  }
  // dotted-eighth echo gives the melody some room
  const size_t delay = static_cast<size_t>(0.75 * kBeat * kMusicRate);
  OnePole tone;
  tone.setCutoff(2500, kMusicRate);
  std::vector<float> echo(n, 0.0f);
  // Must run forwards, since each sample reads an echo sample computed earlier. The filter sits
  // inside the feedback loop, so each repeat is darker as well as quieter: 0.38, then about 0.14
  // of the first pass.
  for (size_t i = 0; i < n; ++i) {
    float fb = i >= delay ? echo[i - delay] : 0.0f;
    echo[i] = tone.step(wet[i] + fb * 0.38f);
  }
  std::vector<float> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = dry[i] + echo[i] * 0.35f;
  // Scaling comes before the fades, which can only lower the level, so the peak stays within 0.8.
  normalize(out, 0.8f);
  // Both ends sit at silence, so the loop point has no click.
  fadeIn(out, kMusicRate / 10);
  // Three seconds is longer than the last bar, so the fade already begins near the end of bar 26.
  fadeOut(out, kMusicRate * 3);
  return out;
}

// ---------- effects ----------

constexpr int kFxRate = 44100;

// A falling sine for the body plus filtered noise for the crack, both driven into soft saturation.
std::vector<float> damage() {
  const int n = static_cast<int>(0.3 * kFxRate);
  std::vector<float> v(n);
  Rng rng(7);
  OnePole lp;
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kFxRate;
    double hz = 70 + 200 * std::exp(-t / 0.06);  // thud falling in pitch
    // Phase is accumulated because the pitch changes; computing sin(2 * pi * hz * t) directly
    // would give the wrong frequency during the sweep.
    phase += 2 * kPi * hz / kFxRate;
    double body = std::sin(phase) * std::min(1.0, t / 0.002) * std::exp(-t / 0.09);
    // Changing the cutoff keeps the filter's state, so the noise darkens from 6800 Hz towards 800
    // Hz without jumps.
    lp.setCutoff(800 + 6000 * std::exp(-t / 0.03), kFxRate);
    double crack = lp.step(static_cast<float>(rng.uniform())) * std::exp(-t / 0.045);
    double s = body * 0.9 + crack * 1.3;
    // Dividing by tanh(1.8) maps an input of 1 back to 1, while louder input flattens out just
    // above it.
    v[i] = static_cast<float>(std::tanh(1.8 * s) / std::tanh(1.8));
  }
  normalize(v, 0.9f);
  fadeIn(v, 40);
  fadeOut(v, kFxRate / 60);
  return v;
}

// A blip falling from 1600 Hz towards 1100 Hz, with a noise tick that is gone within a few
// milliseconds.
std::vector<float> click() {
  const int n = static_cast<int>(0.06 * kFxRate);
  std::vector<float> v(n);
  Rng rng(11);
  OnePole lp;
  lp.setCutoff(3000, kFxRate);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kFxRate;
    phase += 2 * kPi * (1100 + 500 * std::exp(-t / 0.01)) / kFxRate;
    double tone = std::sin(phase) * std::min(1.0, t / 0.001) * std::exp(-t / 0.009);
    double tick = lp.step(static_cast<float>(rng.uniform())) * std::exp(-t / 0.002);
    v[i] = static_cast<float>(tone * 0.8 + tick * 0.5);
  }
  normalize(v, 0.5f);
  fadeIn(v, 20);
  fadeOut(v, kFxRate / 100);
  return v;
}

// Two short low notes, the second lower: something did not work.
std::vector<float> refused() {
  const int n = static_cast<int>(0.32 * kFxRate);
  std::vector<float> v(n);
  OnePole lp;
  lp.setCutoff(1800, kFxRate);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kFxRate;
    const bool second = t >= 0.15;
    // Time restarts at the second note, so the envelope below strikes again.
    const double local = second ? t - 0.15 : t;
    // The phase runs on across the change of pitch, so the wave itself has no jump there.
    phase += 2 * kPi * (second ? 196.0 : 247.0) / kFxRate;
    // A square-ish wave, softened: a buzz, not a beep.
    double wave = std::tanh(3.0 * std::sin(phase));
    double env = std::min(1.0, local / 0.004) * std::exp(-local / 0.07);
    v[i] = lp.step(static_cast<float>(wave * env));
  }
  normalize(v, 0.6f);
  fadeIn(v, 20);
  fadeOut(v, kFxRate / 100);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <assets-dir>\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(argv[1]) / "Audio";
  fs::create_directories(dir);
  // The rate must be the one the samples were synthesised at, or the file plays at the wrong pitch
  // and speed.
  struct Job {
    const char* name;
    int rate;
    std::vector<float> samples;
  };
  // All four sounds are rendered here, before the first file is written.
  Job jobs[] = {{"BackgroundMusic.wav", kMusicRate, music()},
                {"demage.wav", kFxRate, damage()},
                {"click.wav", kFxRate, click()},
                {"refused.wav", kFxRate, refused()}};
  // A failed write does not stop the remaining files; it only turns the exit code into 1.
  int failures = 0;
  for (const Job& j : jobs) {
    if (!writeWav((dir / j.name).string(), j.rate, j.samples)) {
      std::fprintf(stderr, "cannot write %s\n", j.name);
      ++failures;
    } else {
      std::printf("soundgen: %s %.2f s\n", j.name, static_cast<double>(j.samples.size()) / j.rate);
    }
  }
  return failures ? 1 : 0;
}
