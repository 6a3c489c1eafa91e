// The mixer and the output callback on plain buffers, without a device or a
// decoder thread: levels, clamping, partial pulls, ends, loops and the play
// state of sounds over decoded samples.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "audio/ThrumMixer.h"
#include "audio/ThrumSound.h"
#include "audio/ThrumSystem.h"

namespace {

using THRUM::AudioMixer;
using THRUM::Sound;
using THRUM::SoundInfo;

constexpr double kRate = 100.0;  // small sounds: one second is 100 frames

// A sound over samples (interleaved), listed in the mixer. Its length is
// that of the samples unless one is given (a decoder that promised more than
// it delivered).
Sound* makeSound(AudioMixer& mixer, const std::vector<float>& samples, uint32_t channels = 1, double length = -1.0) {
  SoundInfo info;
  info.bitsPerSample = 32;
  info.channels = channels;
  info.totalFrames = static_cast<uint32_t>(samples.size() / channels);
  info.sampleRate = kRate;
  info.length = length >= 0.0 ? length : info.totalFrames / kRate;
  THRUM::SampleBlock block = THRUM::makeSampleBlock(samples.size());
  std::copy(samples.begin(), samples.end(), block.get());
  return Sound::createFromBuffer(mixer, info, block, false);
}

// frames frames of one value.
std::vector<float> constant(size_t frames, float value) { return std::vector<float>(frames, value); }
// The frame number as the sample, so positions can be read off the output.
std::vector<float> ramp(size_t frames) {
  std::vector<float> samples(frames);
  for (size_t i = 0; i < frames; ++i) samples[i] = static_cast<float>(i);
  return samples;
}

// One callback's worth of stereo output (planar).
std::vector<float> render(AudioMixer& mixer, uint32_t frames) {
  std::vector<float> out(2 * frames, 99.0f);
  mixer.render(2, out.data(), frames);
  return out;
}

struct Disposer {
  std::vector<Sound*> sounds;
  ~Disposer() {
    for (Sound* sound : sounds) Sound::dispose(sound);
  }
  Sound* operator()(Sound* sound) {
    sounds.push_back(sound);
    return sound;
  }
};

TEST(AudioMixerTest, CallbackPlaysSilenceUntilASystemExists) {
  ASSERT_EQ(THRUM::System::get(), nullptr);
  std::vector<float> out(2 * 64, 0.7f);
  THRUM::System::fillOutput(out.data(), 2, 64);
  for (float sample : out) ASSERT_EQ(sample, 0.0f);
  EXPECT_EQ(THRUM::System::getSampleRate(), 0u);
  EXPECT_EQ(THRUM::System::getVolume(), 0.0f);
}

TEST(AudioMixerTest, LevelsScaleAddAndClamp) {
  struct Case {
    const char* name;
    std::vector<float> levels;  // one constant sound each
    float soundVolume;
    float masterVolume;
    float expected;
  };
  const Case cases[] = {
      {"no sounds: silence", {}, 1.0f, 1.0f, 0.0f},
      {"one sound as it is", {0.8f}, 1.0f, 1.0f, 0.8f},
      {"sound volume scales", {0.6f}, 0.5f, 1.0f, 0.3f},
      {"master volume scales", {0.8f}, 1.0f, 0.5f, 0.4f},
      {"two sounds add, then clamp", {0.8f, 0.8f}, 1.0f, 1.0f, 1.0f},
      {"negative sum clamps", {-0.8f, -0.8f}, 1.0f, 1.0f, -1.0f},
      {"master volume before the clamp", {0.8f, 0.8f}, 1.0f, 0.5f, 0.8f},
      {"master volume above 1 is 1", {0.5f}, 1.0f, 2.0f, 0.5f},
      {"master volume below 0 is 0", {0.5f}, 1.0f, -1.0f, 0.0f},
      {"sound volume above 1 is 1", {0.5f}, 1.5f, 1.0f, 0.5f},
  };
  for (const Case& c : cases) {
    AudioMixer mixer;
    mixer.init(2, 64);
    mixer.setVolume(c.masterVolume);
    Disposer keep;
    for (float level : c.levels) {
      Sound* sound = keep(makeSound(mixer, constant(200, level)));
      sound->setVolume(c.soundVolume);
      sound->play();
    }
    std::vector<float> out = render(mixer, 64);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], c.expected) << c.name << " at " << i;
  }
}

// A source that hands out a fixed list of pull sizes of one value.
class ScriptedSource : public THRUM::AudioSource {
 public:
  explicit ScriptedSource(std::vector<int64_t> pulls) : pulls_(std::move(pulls)) {}
  int64_t readFrames(float* out, uint32_t channels, uint32_t frames, THRUM::SoundPlayState& state) override {
    asked.push_back(frames);
    if (next_ >= pulls_.size()) return -1;
    const int64_t k = std::min<int64_t>(pulls_[next_++], frames);
    for (int64_t i = 0; i < k * channels; ++i) out[i] = 0.5f + static_cast<float>(next_);
    if (k > 0) state.currentFrame += k;
    return k;
  }
  double getSampleRate() const override { return kRate; }
  uint32_t getNumChannels() const override { return 1; }
  std::vector<uint32_t> asked;

 private:
  std::vector<int64_t> pulls_;
  size_t next_ = 0;
};

TEST(AudioMixerTest, PullsAskForWhatIsLeftAndAPullOfZeroStops) {
  AudioMixer mixer;
  mixer.init(2, 512);
  mixer.setVolume(0.1f);
  auto source = std::make_shared<ScriptedSource>(std::vector<int64_t>{300, 212, 7, 0});
  Disposer keep;
  Sound* sound = keep(Sound::createFromSource(mixer, source));
  sound->play();
  render(mixer, 512);
  EXPECT_EQ(source->asked, (std::vector<uint32_t>{512, 212}));
  std::vector<float> out = render(mixer, 16);
  EXPECT_FLOAT_EQ(out[6], 0.35f) << "the third pull";
  EXPECT_FLOAT_EQ(out[7], 0.0f) << "nothing after the pull that ended the sound";
  EXPECT_FALSE(sound->isPlaying());
}

TEST(AudioMixerTest, ShortPullsLandAtTheirOffsets) {
  AudioMixer mixer;
  mixer.init(2, 512);
  mixer.setVolume(0.1f);  // keeps 1.5 and 2.5 below the clamp
  auto source = std::make_shared<ScriptedSource>(std::vector<int64_t>{300, 212});
  Disposer keep;
  keep(Sound::createFromSource(mixer, source))->play();
  std::vector<float> out = render(mixer, 512);
  for (uint32_t c = 0; c < 2; ++c) {
    EXPECT_FLOAT_EQ(out[c * 512 + 0], 0.15f);
    EXPECT_FLOAT_EQ(out[c * 512 + 299], 0.15f);
    EXPECT_FLOAT_EQ(out[c * 512 + 300], 0.25f) << "the second pull starts where the first ended";
    EXPECT_FLOAT_EQ(out[c * 512 + 511], 0.25f);
  }
  // No data ready (-1): the rest is silent and the sound keeps playing.
  out = render(mixer, 64);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
}

TEST(AudioMixerTest, ScratchGrowsToTheFramesTheDeviceAsks) {
  AudioMixer mixer;
  mixer.init(2, 16);
  Disposer keep;
  keep(makeSound(mixer, constant(1000, 0.5f)))->play();
  std::vector<float> out = render(mixer, 700);
  EXPECT_FLOAT_EQ(out[699], 0.5f);
  EXPECT_FLOAT_EQ(out[700 + 699], 0.5f);
}

TEST(AudioMixerTest, MonoFeedsBothChannelsAndStereoKeepsItsOwn) {
  AudioMixer mixer;
  mixer.init(2, 8);
  Disposer keep;
  Sound* stereo = keep(makeSound(mixer, {0.1f, -0.2f, 0.1f, -0.2f, 0.1f, -0.2f, 0.1f, -0.2f}, 2));
  stereo->play();
  std::vector<float> out = render(mixer, 4);
  EXPECT_EQ(out, (std::vector<float>{0.1f, 0.1f, 0.1f, 0.1f, -0.2f, -0.2f, -0.2f, -0.2f}));
  Sound::dispose(keep.sounds.back());
  keep.sounds.clear();
  keep(makeSound(mixer, {0.3f, 0.3f}))->play();
  out = render(mixer, 2);
  EXPECT_EQ(out, (std::vector<float>{0.3f, 0.3f, 0.3f, 0.3f}));
}

TEST(AudioMixerTest, SoundEndingMidBufferStopsAtPositionZero) {
  AudioMixer mixer;
  mixer.init(2, 64);
  Disposer keep;
  Sound* sound = keep(makeSound(mixer, constant(40, 0.5f)));
  sound->play();
  std::vector<float> out = render(mixer, 64);
  EXPECT_FLOAT_EQ(out[39], 0.5f);
  EXPECT_FLOAT_EQ(out[40], 0.0f) << "nothing after the end";
  EXPECT_FLOAT_EQ(out[64 + 40], 0.0f);
  EXPECT_FALSE(sound->isPlaying());
  EXPECT_EQ(sound->getPosition(), 0.0);
  sound->play();
  EXPECT_FLOAT_EQ(render(mixer, 4)[0], 0.5f) << "plays again from the start";
}

TEST(AudioMixerTest, LoopsWrapAtTheLoopEndOrAtTheEndOfDataAndPlayOnInTheSameBuffer) {
  AudioMixer mixer;
  mixer.init(2, 64);
  mixer.setVolume(1.0f);
  Disposer keep;
  // The frame number as the sample, over 5 seconds; scaled down by the sound's
  // volume so the clamp stays out of the way.
  Sound* sound = keep(makeSound(mixer, ramp(500)));
  sound->setVolume(0.001f);
  sound->setLooping(true);
  sound->setLoopPoints(1.0, 2.0);
  sound->setPosition(1.5);
  sound->play();
  auto frameAt = [](const std::vector<float>& out, size_t i) { return static_cast<int>(out[i] / 0.001f + 0.5f); };
  std::vector<float> out = render(mixer, 64);  // frames 150 to 213: a pull that begins before the end runs past it
  EXPECT_EQ(frameAt(out, 0), 150);
  EXPECT_EQ(frameAt(out, 63), 213);
  out = render(mixer, 64);  // begins past the loop end: wraps and plays on from the loop start
  EXPECT_EQ(frameAt(out, 0), 100);
  EXPECT_EQ(frameAt(out, 63), 163);
  EXPECT_EQ(frameAt(out, 64 + 63), 163) << "both channels";
  EXPECT_DOUBLE_EQ(sound->getPosition(), 1.64);

  // Without a loop end it wraps to the loop start when the data is used up,
  // within the buffer.
  sound->setLoopPoints(3.0, 3.0);  // equal points: no region, the whole sound
  sound->setPosition(4.9);
  out = render(mixer, 64);
  EXPECT_EQ(frameAt(out, 9), 499);
  EXPECT_EQ(frameAt(out, 10), 0) << "from the start again";
  EXPECT_EQ(frameAt(out, 11), 1);
  EXPECT_EQ(frameAt(out, 63), 53);
  EXPECT_TRUE(sound->isPlaying());
}

// Loops that wrap again and again within one buffer, or onto no frames at
// all: each buffer still ends, and holds what the loop gives.
TEST(AudioMixerTest, LoopsOfFewOrNoFramesNeverHoldTheBuffer) {
  struct Case {
    const char* name;
    std::vector<float> samples;
    double length;  // promised by the decoder; -1: that of the samples
    double loopStart, loopEnd, position;
    std::vector<float> firstBuffer;  // channel 0
  };
  const std::vector<float> steps = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
  const std::vector<float> silence(8, 0.0f);
  // 0.021 s and 0.025 s both fall on frame 2: each pull wraps there and runs
  // to the end of the data.
  const std::vector<float> fromFrame2Each = {0.3f, 0.4f, 0.5f, 0.3f, 0.4f, 0.5f, 0.3f, 0.4f};
  const Case cases[] = {
      {"a one-frame sound, whole", {0.5f}, -1.0, 0.0, 0.0, 0.0, std::vector<float>(8, 0.5f)},
      {"loop points that meet in one frame", steps, -1.0, 0.021, 0.025, 0.03, fromFrame2Each},
      {"a loop region past the decoded frames", steps, 1.0, 0.5, 0.8, 0.6, silence},
      {"a sound without frames", {}, -1.0, 0.0, 0.0, 0.0, silence},
  };
  for (const Case& c : cases) {
    AudioMixer mixer;
    mixer.init(2, 8);
    Disposer keep;
    Sound* sound = keep(makeSound(mixer, c.samples, 1, c.length));
    ASSERT_NE(sound, nullptr) << c.name;
    sound->setLooping(true);
    sound->setLoopPoints(c.loopStart, c.loopEnd);
    sound->setPosition(c.position);
    sound->play();
    std::vector<float> out = render(mixer, 8);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 8), c.firstBuffer) << c.name;
    for (int i = 0; i < 3; ++i) render(mixer, 8);
    EXPECT_TRUE(sound->isPlaying()) << c.name << ": a loop plays on";
  }
}

TEST(AudioMixerTest, PlayPauseStopFollowTheTable) {
  enum Op { PLAY, PAUSE, STOP };
  struct Case {
    const char* name;
    std::vector<Op> before;  // ops before the one checked, each followed by one buffer of 10 frames
    Op op;
    bool playing, paused;
    double position;  // after the op
  };
  const Case cases[] = {
      {"play when stopped plays from the position", {}, PLAY, true, false, 0.0},
      {"play when playing restarts from 0", {PLAY}, PLAY, true, false, 0.0},
      {"play when paused resumes", {PLAY, PAUSE}, PLAY, true, false, 0.1},
      {"pause when stopped stays stopped", {}, PAUSE, false, false, 0.0},
      {"pause when playing keeps the position", {PLAY}, PAUSE, false, true, 0.1},
      {"pause when paused stays paused", {PLAY, PAUSE}, PAUSE, false, true, 0.1},
      {"stop when playing rewinds", {PLAY}, STOP, false, false, 0.0},
      {"stop when paused rewinds", {PLAY, PAUSE}, STOP, false, false, 0.0},
      {"stop when stopped", {}, STOP, false, false, 0.0},
  };
  for (const Case& c : cases) {
    AudioMixer mixer;
    mixer.init(2, 10);
    Disposer keep;
    Sound* sound = keep(makeSound(mixer, constant(100, 0.5f)));
    auto apply = [&](Op op) {
      if (op == PLAY) sound->play();
      if (op == PAUSE) sound->pause();
      if (op == STOP) sound->stop();
    };
    for (Op op : c.before) {
      apply(op);
      render(mixer, 10);
    }
    apply(c.op);
    EXPECT_EQ(sound->isPlaying(), c.playing) << c.name;
    EXPECT_EQ(sound->isPaused(), c.paused) << c.name;
    EXPECT_DOUBLE_EQ(sound->getPosition(), c.position) << c.name;
    // A paused sound keeps its position through any number of buffers.
    for (int i = 0; i < 3; ++i) render(mixer, 10);
    EXPECT_DOUBLE_EQ(sound->getPosition(), c.playing ? c.position + 0.3 : c.position) << c.name;
  }
}

TEST(AudioMixerTest, LoopPointsAndPositionsAreClamped) {
  AudioMixer mixer;
  Disposer keep;
  Sound* sound = keep(makeSound(mixer, constant(1000, 0.0f)));  // 10 seconds
  auto loop = [&] {
    return std::make_pair(sound->getPlayState().loopStart.load(), sound->getPlayState().loopEnd.load());
  };
  sound->setLoopPoints(-1.0, 1000.0);
  EXPECT_EQ(loop(), std::make_pair(0.0, 10.0));
  sound->setLoopPoints(5.0, 2.0);
  EXPECT_EQ(loop(), std::make_pair(0.0, 10.0)) << "start after end changes nothing";
  sound->setLoopPoints(3.0, 3.0);
  EXPECT_EQ(loop(), std::make_pair(0.0, 0.0)) << "equal points clear the region";
  sound->setPosition(-5.0);
  EXPECT_EQ(sound->getPosition(), 0.0);
  sound->setPosition(50.0);
  EXPECT_EQ(sound->getPosition(), 10.0);
}

TEST(AudioMixerTest, SoundsAreListedOnceAndShareNothingButSamples) {
  AudioMixer mixer;
  mixer.init(2, 8);
  Disposer keep;
  Sound* sound = keep(makeSound(mixer, constant(100, 0.25f)));
  mixer.addSound(sound);  // listed already
  sound->play();
  EXPECT_FLOAT_EQ(render(mixer, 8)[0], 0.25f) << "mixed once";

  // Samples handed over without a copy stay alive with the sound.
  SoundInfo info{32, 1, 4, kRate, 0.04};
  THRUM::SampleBlock block = THRUM::makeSampleBlock(4);
  std::fill(block.get(), block.get() + 4, 0.5f);
  std::weak_ptr<float> watch = block;
  Sound* shared = keep(Sound::createFromBuffer(mixer, info, std::move(block), false));
  EXPECT_FALSE(watch.expired());
  shared->play();
  EXPECT_FLOAT_EQ(render(mixer, 4)[0], 0.75f);
  Sound::dispose(shared);
  keep.sounds.pop_back();
  EXPECT_TRUE(watch.expired()) << "freed with the last sound that held them";
}

}  // namespace
