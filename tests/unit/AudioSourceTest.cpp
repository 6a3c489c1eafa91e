// The decoders through the virtual file layer: Ogg Vorbis and the other
// formats (libsndfile), in memory and streamed by the decoder thread, from
// plain files and from mounted archives, and what they say about bad files.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include "TempWorkingFolder.h"
#include "audio/ThrumFileSource.h"
#include "audio/ThrumMixer.h"
#include "audio/ThrumOggSource.h"
#include "audio/ThrumSound.h"
#include "util/RKVfsFileSystem.h"

namespace {

using THRUM::SoundInfo;
using THRUM::SoundPlayState;

const std::string kSeeds = std::string(KAMO_SOURCE_DIR) + "/fuzz/corpus/";

class AudioSourceTest : public TempWorkingFolderTest {
 protected:
  void copySeed(const std::string& seed, const std::string& to) {
    std::ifstream in(kSeeds + seed, std::ios::binary);
    ASSERT_TRUE(in.good()) << seed;
    std::ofstream(root_ + "/" + to, std::ios::binary) << in.rdbuf();
  }
};

// Writes interleaved samples with libsndfile; false when it cannot.
bool writeSound(const std::string& path, int format, int channels, int rate, const std::vector<float>& samples) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format;
  SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!out) return false;
  const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
  const bool written = sf_writef_float(out, samples.data(), frames) == frames;
  return sf_close(out) == 0 && written;
}

// Output channel 0 of a streamed source from its position on, waiting for
// the decoder thread, until frames frames or the end.
std::vector<float> pullStreamed(THRUM::AudioSource& source, SoundPlayState& state, size_t frames) {
  std::vector<float> kept, out(2 * 256);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (kept.size() < frames && std::chrono::steady_clock::now() < deadline) {
    const int64_t got = source.readFrames(out.data(), 2, 256, state);
    if (got == 0) break;
    if (got < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    kept.insert(kept.end(), out.begin(), out.begin() + got);
  }
  return kept;
}

TEST_F(AudioSourceTest, OggDecodesInMemoryAndStreamsTheSameSamplesAfterASeek) {
  copySeed("ogg/stereo.ogg", "tone.ogg");
  SoundInfo info;
  THRUM::SampleBlock samples;
  ASSERT_TRUE(THRUM::Sound::decode("tone.ogg", info, samples));
  EXPECT_EQ(info.channels, 2u);
  EXPECT_EQ(info.sampleRate, 11025.0);
  EXPECT_EQ(info.totalFrames, 3000u);
  EXPECT_EQ(info.bitsPerSample, 32u);
  EXPECT_NEAR(info.length, 3000 / 11025.0, 1e-9);
  // The right channel is the left's octave: its level is the same.
  float left = 0, right = 0;
  for (uint32_t f = 0; f < info.totalFrames; ++f) {
    left = std::max(left, std::fabs(samples.get()[2 * f]));
    right = std::max(right, std::fabs(samples.get()[2 * f + 1]));
  }
  EXPECT_NEAR(left, 0.5f, 0.05f);
  EXPECT_NEAR(right, 0.5f, 0.05f);

  THRUM::OggAudioSource streamed;
  ASSERT_TRUE(streamed.init("tone.ogg", false));
  EXPECT_FALSE(streamed.isLoadedIntoMemory());
  SoundPlayState state;
  const double seconds = 1000 / 11025.0;
  streamed.setPosition(seconds);
  state.currentFrame = 1000;
  std::vector<float> pulled = pullStreamed(streamed, state, 5000);
  ASSERT_EQ(pulled.size(), 2000u) << "from frame 1000 to the end";
  for (size_t i = 0; i < pulled.size(); ++i) ASSERT_EQ(pulled[i], samples.get()[2 * (1000 + i)]) << i;
}

// A slow streamed source of a ramp at 1000 frames a second, four seconds
// long unless told otherwise: sample i of the sound is i. Each decode call
// gives at most 50 frames and takes a millisecond, so a seek can come while
// the decoder thread is in the middle of a pass. A test can hold its decoder:
// from then on a decode call waits until the source goes.
class SlowRampSource : public THRUM::BufferedAudioSource {
 public:
  explicit SlowRampSource(int64_t frames = 4000) : frames_(frames) {
    info_.channels = 1;
    info_.sampleRate = 1000.0;
    info_.length = frames / 1000.0;
    info_.bitsPerSample = 32;
  }
  ~SlowRampSource() override {
    release_.set_value();
    close();
  }
  void hold() { held_ = true; }

 protected:
  int64_t decodeData(float* out, uint32_t frames) override {
    if (held_) released_.wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int64_t n = std::min<int64_t>({frames, 50, frames_ - position_});
    for (int64_t i = 0; i < n; ++i) out[i] = static_cast<float>(position_ + i);
    position_ += n;
    return n;
  }
  void setDecoderPosition(int64_t frame) override { position_ = frame; }

 private:
  const int64_t frames_;
  std::atomic<int64_t> position_{0};
  std::atomic<bool> held_{false};
  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();
};

TEST_F(AudioSourceTest, ASeekWhileTheDecoderThreadDecodesStreamsFromTheSeekPosition) {
  for (int delayMs : {0, 5, 15}) {
    SlowRampSource source;
    ASSERT_TRUE(source.init("ramp", false));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));  // the first pass is under way
    source.setPosition(1.0);
    SoundPlayState state;
    state.currentFrame = 1000;
    std::vector<float> pulled = pullStreamed(source, state, 500);
    ASSERT_GE(pulled.size(), 500u) << "after " << delayMs << " ms";
    for (size_t i = 0; i < 500; ++i) ASSERT_EQ(pulled[i], 1000.0f + i) << i << " after " << delayMs << " ms";
  }
}

// A streamed loop pulled at about eight times the pace it plays, which the
// decoder thread outruns: every frame follows the one before, except at a
// wrap, which comes from the loop's end (the pull before it held the loop's
// last frame) and goes on at the loop start. Once the decoder thread has
// decoded the loop start ahead (before the second wrap at the latest) a wrap
// finds its samples ready, with no empty pull between. A sound longer than
// the window, played from its start, goes on after the window with the
// frames that follow it, not with those after the loop start's.
TEST_F(AudioSourceTest, AStreamedLoopGoesOnFromItsLoopStartWithoutAGap) {
  struct Case {
    const char* name;
    int64_t frames;
    double loopStart, loopEnd, position;
  };
  const Case cases[] = {
      {"whole sound", 4000, 0.0, 0.0, 3.0},
      {"whole sound longer than the window, from its start", 2500, 0.0, 0.0, 0.0},
      // One frame longer than what is kept from the loop start: that last
      // frame comes from the decoder after the kept samples at every wrap.
      {"whole sound one frame longer than what is kept", 501, 0.0, 0.0, 0.0},
      {"loop points", 4000, 1.0, 2.0, 1.5},
  };
  for (const Case& c : cases) {
    SlowRampSource source(c.frames);
    ASSERT_TRUE(source.init("ramp", false));
    // A sound played from its start is not moved there first, as a game plays it.
    if (c.position > 0) source.setPosition(c.position);
    SoundPlayState state;
    state.currentFrame = static_cast<int64_t>(c.position * 1000);
    state.looping = true;
    state.loopStart = c.loopStart;
    state.loopEnd = c.loopEnd;
    const auto loopStartFrame = static_cast<float>(c.loopStart * 1000);
    const auto loopLastFrame = static_cast<float>((c.loopEnd > 0 ? c.loopEnd * 1000 : c.frames) - 1);
    float last = static_cast<float>(state.currentFrame - 1);
    float lastPullStart = last;  // the first frame of the last pull that gave frames
    int wraps = 0, gappedLaterWraps = 0;
    bool waited = false;  // a pull found nothing since the last frame played
    std::vector<float> out(2 * 8);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (wraps < 3 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const int64_t got = source.readFrames(out.data(), 2, 8, state);
      ASSERT_NE(got, 0) << c.name << ": a loop never ends";
      waited = waited || got < 0;
      for (int64_t i = 0; i < got; ++i) {
        if (out[i] != last + 1) {
          ASSERT_EQ(out[i], loopStartFrame) << c.name << ": after frame " << last;
          ASSERT_TRUE(i == 0 && lastPullStart <= loopLastFrame && loopLastFrame <= last)
              << c.name << ": a wrap after frame " << last << ", in a pull from frame " << lastPullStart
              << ", not from the loop's last frame " << loopLastFrame;
          ++wraps;
          if (waited && wraps > 1) ++gappedLaterWraps;
        }
        last = out[i];
        waited = false;
      }
      if (got > 0) lastPullStart = out[0];
    }
    EXPECT_EQ(wraps, 3) << c.name;
    EXPECT_EQ(gappedLaterWraps, 0) << c.name;
  }
}

// A looping stream no longer than what is decoded ahead from its loop start
// (half a second) has the whole sound in those samples: once a wrap has found
// them ready, it loops on them alone, to the sample, with its decoder held.
TEST_F(AudioSourceTest, AStreamedLoopNoLongerThanWhatIsKeptFromItsLoopStartLoopsWithoutTheDecoder) {
  for (int64_t frames : {300, 500}) {
    SlowRampSource source(frames);
    ASSERT_TRUE(source.init("ramp", false));
    SoundPlayState state;
    state.looping = true;
    const auto lastFrame = static_cast<float>(frames - 1);
    float last = -1;
    int readyWraps = 0;
    bool waited = false;  // a pull found nothing since the last frame played
    std::vector<float> out(2 * 8);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (readyWraps < 4 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const int64_t got = source.readFrames(out.data(), 2, 8, state);
      ASSERT_NE(got, 0) << frames << " frames: a loop never ends";
      if (got < 0) {
        ASSERT_EQ(readyWraps, 0) << frames << " frames: a pull waited for the decoder after frame " << last
                                 << " (held since a wrap found the loop start's samples ready)";
        waited = true;
        continue;
      }
      for (int64_t i = 0; i < got; ++i) {
        ASSERT_EQ(out[i], last == lastFrame ? 0 : last + 1) << frames << " frames: after frame " << last;
        if (out[i] == 0 && last == lastFrame && !waited) {
          ++readyWraps;
          source.hold();
        }
        last = out[i];
        waited = false;
      }
    }
    EXPECT_EQ(readyWraps, 4) << frames << " frames";
  }
}

TEST_F(AudioSourceTest, SoundsOfOnePathInMemoryShareOneDecodedSource) {
  copySeed("ogg/mono.ogg", "tone.ogg");
  THRUM::AudioMixer mixer;
  mixer.init(2, 64);
  THRUM::Sound* first = THRUM::Sound::create(mixer, "tone.ogg", true);
  THRUM::Sound* second = THRUM::Sound::create(mixer, "tone.ogg", true);
  THRUM::Sound* streamed = THRUM::Sound::create(mixer, "tone.ogg", false);
  ASSERT_TRUE(first && second && streamed);
  EXPECT_EQ(&first->getSource(), &second->getSource()) << "decoded once";
  EXPECT_NE(&streamed->getSource(), &first->getSource()) << "a streamed sound has a source of its own";
  EXPECT_FALSE(streamed->getSource().isLoadedIntoMemory());
  first->play();
  second->play();
  second->setPosition(0.1);
  std::vector<float> out(2 * 64);
  mixer.render(2, out.data(), 64);
  EXPECT_EQ(first->getPlayState().currentFrame, 64) << "each at its own position";
  EXPECT_EQ(second->getPlayState().currentFrame, 800 + 64);
  THRUM::Sound::dispose(first);
  mixer.render(2, out.data(), 64);
  EXPECT_TRUE(second->isPlaying()) << "the other plays on";
  EXPECT_EQ(second->getPlayState().currentFrame, 800 + 128);
  THRUM::Sound::dispose(second);
  THRUM::Sound::dispose(streamed);
}

TEST_F(AudioSourceTest, SoundsReadFromMountedArchives) {
  copySeed("ogg/mono.ogg", "tone.ogg");
  copySeed("sound/pcm16.wav", "tone.wav");
  ASSERT_EQ(std::system(("cd '" + root_ + "' && zip -q -0 sounds.zip tone.ogg && zip -q sounds.zip tone.wav").c_str()),
            0);
  ASSERT_EQ(RKVfsFileSystem::Get().MountVirtualDirectory("packed", "sounds.zip"), 0);
  for (const char* name : {"tone.ogg", "tone.wav"}) {
    SoundInfo plain, packed;
    THRUM::SampleBlock a, b;
    ASSERT_TRUE(THRUM::Sound::decode(name, plain, a)) << name;
    ASSERT_TRUE(THRUM::Sound::decode(std::string("packed/") + name, packed, b)) << name;
    ASSERT_EQ(plain.totalFrames, packed.totalFrames) << name;
    EXPECT_EQ(std::vector<float>(a.get(), a.get() + plain.totalFrames * plain.channels),
              std::vector<float>(b.get(), b.get() + packed.totalFrames * packed.channels))
        << name;
  }
}

TEST_F(AudioSourceTest, OtherFormatsDecodeAtTheirOwnSampleWidth) {
  struct Case {
    const char* file;
    int format;
    uint32_t bits;
    double tolerance;  // one step of the width
  };
  const Case cases[] = {
      {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8, 1.0 / 127},
      {"s16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16, 1.0 / 32767},
      {"s24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 24, 1.0 / 8388607},
      {"s32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 32, 1e-7},
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32, 0.0},
      {"s16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 16, 1.0 / 32767},
      {"s16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16, 1.0 / 32767},
  };
  const std::vector<float> written = {0.5f, -0.25f, 0.125f, -0.75f, 0.0f, 0.9f};  // 3 stereo frames
  for (const Case& c : cases) {
    ASSERT_TRUE(writeSound(root_ + "/" + c.file, c.format, 2, 22050, written))
        << c.file << ": " << sf_strerror(nullptr);

    THRUM::FileAudioSource source;
    ASSERT_TRUE(source.init(c.file, true)) << c.file;
    EXPECT_EQ(source.getBitsPerSample(), c.bits) << c.file;
    EXPECT_EQ(source.getSampleRate(), 22050.0) << c.file;
    EXPECT_NEAR(source.getLength(), 3 / 22050.0, 1e-12) << c.file;
    ASSERT_EQ(source.getBuffer().sampleCount(), written.size()) << c.file;
    for (size_t i = 0; i < written.size(); ++i) {
      // libsndfile writes with full scale 2^(bits-1) - 1 and reads with 2^(bits-1).
      EXPECT_NEAR(source.getBuffer().data()[i], written[i], 2 * c.tolerance + 1e-7) << c.file << " sample " << i;
    }
  }
}

TEST_F(AudioSourceTest, SixteenBitSamplesReadAsTheirIntegersOver32767) {
  // As raw sample data scales them: -32768 lands slightly below -1.
  const std::vector<short> written = {32767, -32768, 1, -1, 0, 12345};  // 3 stereo frames
  const std::pair<const char*, int> files[] = {
      {"exact.wav", SF_FORMAT_WAV}, {"exact.aiff", SF_FORMAT_AIFF}, {"exact.flac", SF_FORMAT_FLAC}};
  for (const auto& [file, container] : files) {
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = 44100;
    info.format = container | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open((root_ + "/" + file).c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << file << ": " << sf_strerror(nullptr);
    ASSERT_EQ(sf_writef_short(out, written.data(), 3), 3) << file;
    ASSERT_EQ(sf_close(out), 0) << file;

    THRUM::FileAudioSource source;
    ASSERT_TRUE(source.init(file, true)) << file;
    ASSERT_EQ(source.getBuffer().sampleCount(), written.size()) << file;
    for (size_t i = 0; i < written.size(); ++i) {
      EXPECT_EQ(source.getBuffer().data()[i], static_cast<float>(written[i] / 32767.0)) << file << " sample " << i;
    }
  }
}

TEST_F(AudioSourceTest, BadFilesFailWithOneLineNamingThem) {
  std::ofstream(root_ + "/noise.ogg") << "not a sound at all, only some words";
  std::ofstream(root_ + "/noise.wav") << "not a sound at all, only some words";
  struct Case {
    const char* path;
    const char* line;
  };
  const Case cases[] = {
      {"missing.ogg", "Cannot open missing.ogg for reading...\n"},
      {"missing.wav", "Cannot open missing.wav for reading...\n"},
      {"noise.ogg", "Error opening noise.ogg for decoding...\n"},
      {"noise.wav", "Error opening noise.wav for decoding: "},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    SoundInfo info;
    THRUM::SampleBlock samples;
    EXPECT_FALSE(THRUM::Sound::decode(c.path, info, samples)) << c.path;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind(c.line, 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

TEST_F(AudioSourceTest, TheDecoderFollowsTheExtensionCaseSensitively) {
  EXPECT_NE(dynamic_cast<THRUM::OggAudioSource*>(THRUM::Sound::makeSource("music/theme.ogg").get()), nullptr);
  EXPECT_NE(dynamic_cast<THRUM::OggAudioSource*>(THRUM::Sound::makeSource("a.ogg.bak").get()), nullptr);
  EXPECT_NE(dynamic_cast<THRUM::FileAudioSource*>(THRUM::Sound::makeSource("THEME.OGG").get()), nullptr);
  EXPECT_NE(dynamic_cast<THRUM::FileAudioSource*>(THRUM::Sound::makeSource("theme.wav").get()), nullptr);
}

// A decoder that delivers some frames, then fails.
class FailingSource : public THRUM::BufferedAudioSource {
 public:
  ~FailingSource() override { close(); }
  double getSampleRate() const override { return 1000.0; }
  uint32_t getNumChannels() const override { return 1; }
  double getLength() const override { return 10.0; }

 protected:
  int64_t decodeData(float* out, uint32_t frames) override {
    if (delivered_ >= 1500) return -1;
    const int64_t n = std::min<int64_t>(frames, 1500 - delivered_);
    std::fill(out, out + n, 0.25f);
    delivered_ += n;
    return n;
  }

 private:
  int64_t delivered_ = 0;
};

TEST_F(AudioSourceTest, AStreamThatBreaksEndsAndSaysSo) {
  FailingSource source;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(source.init("damaged.ogg", false));
  SoundPlayState state;
  std::vector<float> pulled = pullStreamed(source, state, 100000);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(pulled.size(), 1500u) << "what came before the damage plays, then the sound ends";
  EXPECT_TRUE(source.hasFailed());
  EXPECT_EQ(said, "Error decoding damaged.ogg...\n");
  std::vector<float> out(2 * 64);
  state.looping = true;
  EXPECT_EQ(source.readFrames(out.data(), 2, 64, state), 0) << "a broken stream does not loop";
}

// A decoder whose first decode waits at a gate, so a test can seek while the
// decoder thread is inside it. Samples carry the seek count at decode time.
class GatedSource : public THRUM::BufferedAudioSource {
 public:
  ~GatedSource() override { close(); }
  double getSampleRate() const override { return 1000.0; }
  uint32_t getNumChannels() const override { return 1; }
  double getLength() const override { return 100.0; }
  std::promise<void> entered, open;

 protected:
  int64_t decodeData(float* out, uint32_t frames) override {
    const float mark = static_cast<float>(seeks_.load());
    if (!waited_) {
      waited_ = true;
      entered.set_value();
      open.get_future().wait();
    }
    std::fill(out, out + frames, mark);
    return frames;
  }
  void setDecoderPosition(int64_t) override { ++seeks_; }

 private:
  std::atomic<int> seeks_{0};
  bool waited_ = false;
};

TEST_F(AudioSourceTest, NothingDecodedBeforeASeekPlaysAfterIt) {
  GatedSource source;
  std::future<void> entered = source.entered.get_future();
  ASSERT_TRUE(source.init("gated", false));
  ASSERT_EQ(entered.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  source.setPosition(5.0);  // while the thread decodes from the old position
  source.open.set_value();
  SoundPlayState state;
  state.currentFrame = 5000;
  std::vector<float> pulled = pullStreamed(source, state, 100);
  ASSERT_GE(pulled.size(), 100u);
  EXPECT_EQ(pulled.front(), 1.0f) << "decoded after the seek";
  EXPECT_EQ(pulled.back(), 1.0f);
}

}  // namespace
