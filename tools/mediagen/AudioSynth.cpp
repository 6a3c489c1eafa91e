/*
 * Synthesizes mono sound effects, music tracks, ambiences and voice babble from the hash of an id
 * and encodes them as Ogg Vorbis. SoundLength fixes the sample count per role, and SynthesizeSound
 * fills a buffer of that size with the generator for the role. EncodeVorbis then feeds the samples
 * through libvorbis into Ogg pages in memory. The hash seeds both the parameters and the noise of
 * each generator, so one id always yields the same samples. All generators share one sine table
 * and count phases in turns.
 */
#include "tools/mediagen/AudioSynth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

namespace mediagen {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Small deterministic generator for noise.
class Noise {
 public:
  // An xorshift step keeps a zero state at zero forever, so the low bit is forced on.
  explicit Noise(uint64_t seed) : state_(seed | 1) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    // The high 32 bits read as a signed value and divided by 2^31 give a float in [-1, 1).
    return float(int32_t(state_ >> 32)) / 2147483648.0f;
  }

 private:
  uint64_t state_;
};

// A 16-bit field of the hash scaled to 0..1; shift 16, for example, reads bits 16 to 31.
double WordUnit(uint64_t hash, int shift) { return ((hash >> shift) & 0xffff) / 65535.0; }

// Sine by table with linear interpolation: synthesis stays a small part of
// the run next to the encoder. Phases are in turns.
class SineTable {
 public:
  static constexpr int kSize = 4096;
  SineTable() {
    // The extra entry at kSize holds the sine of a full turn, so interpolating from the last index
    // reads values_[kSize] without wrapping.
    for (int i = 0; i <= kSize; ++i) values_[i] = float(std::sin(kTwoPi * i / kSize));
  }
  // Phases only grow from 0, so the whole turns drop with a mask.
  float operator()(double turns) const {
    double position = turns * kSize;
    int64_t whole = int64_t(position);
    // The mask needs kSize to be a power of two: a phase of 1.25 turns is position 5120, masked to
    // index 1024, a quarter turn.
    int index = int(whole & (kSize - 1));
    float fraction = float(position - double(whole));
    return values_[index] + (values_[index + 1] - values_[index]) * fraction;
  }

 private:
  float values_[kSize + 1];
};

const SineTable& Sine() {
  static const SineTable kTable;
  return kTable;
}

// Equal temperament around 440 Hz: +12 gives 880 Hz, -21 about 130.8 Hz.
double NoteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

void Effect(std::vector<float>& out, uint64_t hash) {
  size_t n = out.size();
  double pitch = 220.0 * std::pow(2.0, 3.0 * WordUnit(hash, 0));  // 220-1760 Hz
  double glide = (WordUnit(hash, 16) - 0.5) * 0.8;                // up or down by up to 40 %
  bool noisy = (hash >> 40) % 4 == 0;
  Noise noise(hash);
  const SineTable& sine = Sine();
  double phase = 0, low = 0;
  double decay = 3.0 + 5.0 * WordUnit(hash, 24);
  // Applied once per sample, fall lowers the level by a factor of e^-decay over the whole sound,
  // from e^-3 to e^-8.
  double fall = std::exp(-decay / n), level = 1.0;
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / n;
    // Linear ramps over the first and last 220 samples keep both ends of the effect from clicking.
    double envelope = std::min(1.0, i / 220.0) * level * std::min(1.0, (n - i) / 220.0);
    level *= fall;
    // The frequency moves linearly with t and reaches pitch * (1 + glide) at the last sample.
    phase += pitch * (1.0 + glide * t) / kSampleRate;
    double value = sine(phase) + 0.3 * sine(2 * phase);
    if (noisy) {
      // A one-pole low-pass of the white noise; 0.3 per sample keeps some of its hiss.
      low += (noise.Next() - low) * 0.3;  // a soft, brushed noise
      value = 0.5 * value + 1.2 * low;
    }
    out[i] = float(0.35 * envelope * value);
  }
}

// Four chords of two seconds each, repeated; each chord swells and fades so
// that the loop joins without a click.
void Track(std::vector<float>& out, uint64_t hash) {
  static const int kProgressions[][4] = {{0, 5, 7, 0}, {0, 9, 5, 7}, {0, 3, 8, 7}, {0, 7, 9, 5}};
  // Semitone offsets of the four chord roots above the base root.
  const int* progression = kProgressions[hash % 4];
  bool minor = (hash >> 8) % 2;
  int root = -21 + int((hash >> 16) % 12);  // around C3
  const SineTable& sine = Sine();
  // Each chord stacks a root, a minor or major third, a fifth and an octave.
  const int intervals[4] = {0, minor ? 3 : 4, 7, 12};
  double steps[4][4];  // per chord and voice: turns per sample
  for (int chord = 0; chord < 4; ++chord) {
    for (int voice = 0; voice < 4; ++voice) {
      steps[chord][voice] = NoteHz(root + progression[chord] + intervals[voice]) / kSampleRate;
    }
  }
  size_t chordLength = 2 * kSampleRate;
  double phases[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < out.size(); ++i) {
    size_t chord = (i / chordLength) % 4;
    // Half a sine turn per chord: silent at its start and end, full in its middle.
    double envelope = sine(0.5 * double(i % chordLength) / chordLength);
    double value = 0;
    for (int voice = 0; voice < 4; ++voice) {
      // Phases run on across chord changes, so each wave stays continuous and only its frequency
      // jumps.
      phases[voice] += steps[chord][voice];
      value += sine(phases[voice]);
    }
    out[i] = float(0.12 * envelope * value);
  }
}

void Ambient(std::vector<float>& out, uint64_t hash) {
  const SineTable& sine = Sine();
  Noise noise(hash);
  // The drone lies within the 12 semitones starting 33 below 440 Hz.
  double low = 0, drone = NoteHz(-33 + int(hash % 12));
  for (size_t i = 0; i < out.size(); ++i) {
    double seconds = double(i) / kSampleRate;
    // With 0.02 per sample the low-pass keeps only a slow rumble of the noise.
    low += (noise.Next() - low) * 0.02;
    // sine(seconds / 5) has a five-second period, so the swell moves between 0.2 and 1.0.
    double swell = 0.6 + 0.4 * sine(seconds / 5.0);
    out[i] = float(swell * (1.5 * low + 0.15 * sine(drone * seconds)));
  }
  // Fades span up to 4410 samples at both ends, and never more than half the sound, so the two
  // fades cannot overlap.
  size_t fade = std::min<size_t>(out.size() / 2, 4410);
  for (size_t i = 0; i < fade; ++i) {
    out[i] *= float(i) / fade;
    out[out.size() - 1 - i] *= float(i) / fade;
  }
}

// Syllables of a buzzing voice whose pitch wanders, with short pauses.
void Voice(std::vector<float>& out, uint64_t hash) {
  const SineTable& sine = Sine();
  Noise noise(hash);
  double pitch = 110.0 + 90.0 * WordUnit(hash, 0), phase = 0, formant = 0;
  size_t syllable = 0, syllableLength = 1;
  bool silent = false;
  for (size_t i = 0; i < out.size(); ++i) {
    // The first sample belongs to a one-sample placeholder syllable whose envelope is 0; real
    // syllables start at sample 1.
    if (i >= syllable + syllableLength) {
      syllable = i;
      // (noise + 1) / 2 lies in [0, 1), so a syllable lasts 0.12 to 0.32 seconds.
      syllableLength = size_t(kSampleRate * (0.12 + 0.2 * (noise.Next() + 1) / 2));
      silent = noise.Next() > 0.6f;
      // The formant factor lies in [2, 6) times the fundamental phase.
      formant = 2.0 + 2.0 * (noise.Next() + 1);
    }
    double t = double(i - syllable) / syllableLength;
    double envelope = silent ? 0 : sine(0.5 * t);
    // A slow wobble of up to 10 percent makes the pitch wander.
    phase += pitch * (1.0 + 0.1 * sine(0.5 * double(i) / kSampleRate)) / kSampleRate;
    double value = sine(phase) + 0.5 * sine(formant * phase) + 0.25 * sine(2 * formant * phase);
    out[i] = float(0.25 * envelope * value);
  }
}

}  // namespace

int64_t SoundLength(MediaRole role, std::string_view id) {
  // The length reads bits 48 to 63 of the hash.
  double unit = WordUnit(HashId(id), 48);
  double seconds = 0;
  switch (role) {
    case MediaRole::kLoop:
      seconds = 1.0 + unit;
      break;
    case MediaRole::kTrack:
    case MediaRole::kAmbient:
      seconds = 20.0 + 10.0 * unit;
      break;
    case MediaRole::kVoice:
      seconds = 9.0 + 6.0 * unit;
      break;
    default:
      seconds = 0.2 + 1.8 * unit;
      break;
  }
  // Rounded to whole samples; for example, a loop with unit 0.5 lasts 1.5 seconds.
  return int64_t(std::llround(seconds * kSampleRate));
}

std::vector<float> SynthesizeSound(MediaRole role, std::string_view id) {
  uint64_t hash = HashId(id);
  std::vector<float> samples(size_t(SoundLength(role, id)));
  switch (role) {
    case MediaRole::kTrack:
      Track(samples, hash);
      break;
    case MediaRole::kAmbient:
      Ambient(samples, hash);
      break;
    case MediaRole::kVoice:
      Voice(samples, hash);
      break;
    default:
      Effect(samples, hash);
      break;
  }
  return samples;
}

bool EncodeVorbis(const std::vector<float>& samples, uint32_t serial, std::vector<uint8_t>* out, std::string* error) {
  out->clear();
  vorbis_info info;
  vorbis_info_init(&info);
  // One channel at kSampleRate, variable bitrate at quality -0.1.
  if (vorbis_encode_init_vbr(&info, 1, kSampleRate, -0.1f) != 0) {
    vorbis_info_clear(&info);
    *error = "libvorbisenc refused the settings";
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // The stream serial is an int; masking to 31 bits keeps it non-negative.
  ogg_stream_init(&stream, int(serial & 0x7fffffff));
  ogg_page page;
  ogg_packet packet;
  auto appendPage = [&]() {
    out->insert(out->end(), page.header, page.header + page.header_len);
    out->insert(out->end(), page.body, page.body + page.body_len);
  };
  {
    ogg_packet header, headerComment, headerCode;
    // The three header packets are flushed onto pages of their own before any audio, as Ogg Vorbis
    // streams begin.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page) != 0) appendPage();
  }
  constexpr size_t kChunk = 4096;
  size_t position = 0;
  bool ended = false;
  while (!ended) {
    // Samples go in chunks of up to 4096; count reaches 0 once all of them are in.
    size_t count = std::min(kChunk, samples.size() - position);
    if (count == 0) {
      // Writing zero samples marks the end of input, so the encoder emits its last blocks and the
      // final page carries the end-of-stream flag.
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, int(count));
      std::copy(samples.begin() + position, samples.begin() + position + count, buffer[0]);
      vorbis_analysis_wrote(&dsp, int(count));
      position += count;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          appendPage();
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
    // After the end-of-input pass the loop stops even if no end-of-stream page has appeared yet;
    // the flush below writes what remains.
    if (count == 0) ended = true;
  }
  while (ogg_stream_flush(&stream, &page) != 0) appendPage();
  // The libvorbis and libogg states are cleared in the reverse order of their setup.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return true;
}

}  // namespace mediagen
