// The audio mixer made from its module, in a graph: a main tone and a second
// stream mixed with saturation, the second input's waits, type checks
// between the two inputs, pins and saved settings.
#include <gtest/gtest.h>

#include "audio_test_filters.h"
#include "IvzSoundmerge.h"
#include "persist_stream_base.h"
#include "plugin_graph_test.h"
#include "property_page.h"

namespace {

using namespace audio_testing;
using platform::com::ComPtr;

// Stereo 16-bit at 44100 Hz: 4 bytes per frame, so kSecond is 176400 bytes.
const WAVEFORMATEX kFormat = pcmFormat(2, 44100, 16);
// One second of audio per main buffer: a hold time of 62 ms.
constexpr uint32_t kSecond = 176400;

// Reads little-endian 16-bit sample i.
int16_t sampleAt(const std::vector<BYTE>& bytes, size_t i) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
}

class SoundmergeTest : public PluginGraphTest {
 protected:
  SoundmergeTest() : PluginGraphTest(VZ_SOUNDMERGE_MODULE) {}

  void SetUp() override {
    PluginGraphTest::SetUp();
    mixer = create(CLSID_Soundmerge);
    add(mixer.get(), u"mixer");
  }
  void TearDown() override {
    mixer.reset();
    PluginGraphTest::TearDown();
  }

  // Makes a PCM source filter with the given options and adds it to the graph under name.
  Made<CPcmSource> source(const WAVEFORMATEX& format, std::vector<BYTE> data, uint32_t buffer, int repeat,
                          int paceMs, const char16_t* name) {
    PcmSourceOptions options{format, std::move(data), buffer, repeat, paceMs};
    Made<CPcmSource> made = make<CPcmSource>(options);
    add(made.filter.get(), name);
    return made;
  }
  bool mixing() {
    bool on = false;
    // Queries the mixer's control interface and returns its isMixing answer.
    mixer.as<IvzSoundmerge>()->isMixing(&on);
    return on;
  }

  ComPtr<IBaseFilter> mixer;
};

TEST_F(SoundmergeTest, PinsAndNoPages) {
  EXPECT_TRUE(findPin(mixer.get(), u"In"));
  EXPECT_TRUE(findPin(mixer.get(), u"Out"));
  ComPtr<IPin> audioIn = findPin(mixer.get(), u"AudioIn");
  ASSERT_TRUE(audioIn);
  EXPECT_EQ(pinName(audioIn.get()), u"AudioIn");
  ComPtr<IPin> none;
  EXPECT_EQ(mixer->FindPin(u"Input", none.put()), VFW_E_NOT_FOUND);
  CAUUID pages{1, nullptr};
  ASSERT_EQ(mixer.as<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
  EXPECT_EQ(pages.cElems, 0u);
}

TEST_F(SoundmergeTest, SecondStreamIsAddedWithSaturation) {
  // Main buffers of one second at a constant 30000; the second stream delivers quarter-second
  // buffers at a constant 10000.
  Made<CPcmSource> main = source(kFormat, constant16(kSecond / 2, 30000), kSecond, -1, 50, u"main");
  Made<CPcmSource> second = source(kFormat, constant16(kSecond / 8, 10000), kSecond / 4, -1, 0, u"second");
  Made<CPcmCapture> capture = make<CPcmCapture>();
  add(capture.filter.get(), u"capture");
  ASSERT_EQ(connect(main.object->OutputPin(), findPin(mixer.get(), u"In").get()), S_OK);
  ASSERT_EQ(connect(findPin(mixer.get(), u"Out").get(), capture.object->InputPin()), S_OK);
  ASSERT_EQ(connect(second.object->OutputPin(), findPin(mixer.get(), u"AudioIn").get()), S_OK);
  EXPECT_FALSE(mixing());

  ASSERT_EQ(control->Run(), S_OK);
  // Waits for four main buffers to pass through.
  ASSERT_TRUE(capture.object->waitForBytes(4 * kSecond, std::chrono::seconds(20)));
  EXPECT_TRUE(waitFor([&] { return mixing(); }));
  ASSERT_EQ(control->Stop(), S_OK) << "the second input's wait ends at stop";

  // Unmixed buffers (before the second stream queued enough) keep 30000;
  // mixed ones saturate at 32767.
  const std::vector<BYTE> bytes = capture.object->bytes();
  size_t mixed = 0;
  for (size_t i = 0; i < bytes.size() / 2; ++i) {
    const int16_t v = sampleAt(bytes, i);
    // 30000 + 10000 saturates, so every sample is either untouched or exactly 32767.
    ASSERT_TRUE(v == 30000 || v == 32767) << v << " at " << i;
    mixed += v == 32767;
  }
  EXPECT_GT(mixed, 0u);
  // One buffer holds kSecond / 2 = 88200 samples, and a buffer is either mixed whole or not at
  // all.
  EXPECT_EQ(mixed % (kSecond / 2), 0u) << "whole main buffers are mixed";
  // 62 ms hold + 100 ms.
  EXPECT_TRUE(waitFor([&] { return !mixing(); }, 1000));
}

TEST_F(SoundmergeTest, MainStreamPassesUnchangedWithoutSecondInput) {
  const std::vector<BYTE> tone = tone16(kFormat, 4410, 20000, 441.0, 20000);
  Made<CPcmSource> main = source(kFormat, tone, 1764, 1, 0, u"main");
  Made<CPcmCapture> capture = make<CPcmCapture>();
  add(capture.filter.get(), u"capture");
  ASSERT_EQ(connect(main.object->OutputPin(), findPin(mixer.get(), u"In").get()), S_OK);
  ASSERT_EQ(connect(findPin(mixer.get(), u"Out").get(), capture.object->InputPin()), S_OK);
  ASSERT_EQ(control->Run(), S_OK);
  ASSERT_TRUE(capture.object->waitForBytes(tone.size(), std::chrono::seconds(10)));
  // With nothing queued, each read fails and every buffer passes byte for byte.
  EXPECT_EQ(capture.object->bytes(), tone);
  EXPECT_FALSE(mixing());
}

TEST_F(SoundmergeTest, InputsMustShareTheFormatInEitherOrder) {
  const WAVEFORMATEX half = pcmFormat(2, 22050, 16);
  for (bool mainFirst : {true, false}) {
    // A fresh mixer for each order, since a connected pin decides what the other accepts.
    ComPtr<IBaseFilter> m = create(CLSID_Soundmerge);
    add(m.get(), mainFirst ? u"m1" : u"m2");
    Made<CPcmSource> a = source(kFormat, constant16(100, 1), 100, 1, 0, mainFirst ? u"a1" : u"a2");
    Made<CPcmSource> b = source(half, constant16(100, 1), 100, 1, 0, mainFirst ? u"b1" : u"b2");
    IPin* first = mainFirst ? findPin(m.get(), u"In").get() : findPin(m.get(), u"AudioIn").get();
    ComPtr<IPin> firstPin(first);
    ComPtr<IPin> otherPin = findPin(m.get(), mainFirst ? u"AudioIn" : u"In");
    ASSERT_EQ(connect(a.object->OutputPin(), firstPin.get()), S_OK);
    CMediaType other = pcmType(half);
    // The second format is 22050 Hz against 44100, so it is refused.
    EXPECT_EQ(otherPin->QueryAccept(&other), S_FALSE);
    EXPECT_NE(connect(b.object->OutputPin(), otherPin.get()), S_OK);
    CMediaType same = pcmType(kFormat);
    EXPECT_EQ(otherPin->QueryAccept(&same), S_OK);
    // A format block shorter than a wave format is refused.
    CMediaType cut = same;
    // 14 bytes is shorter than the 18-byte WAVEFORMATEX.
    cut.SetFormat(same.Format(), 14);
    EXPECT_EQ(otherPin->QueryAccept(&cut), S_FALSE);
  }
}

TEST_F(SoundmergeTest, SecondInputWaitEndsOnFlushAndOversizedSamplesAreDropped) {
  ComPtr<IvzSoundmerge> control2 = mixer.as<IvzSoundmerge>();
  // Room for four of the 2000-byte samples.
  control2->setBufferSize(8000);
  // Nothing reads the ring: the second input fills it, then waits.
  Made<CPcmSource> second = source(kFormat, constant16(1000, 5), 2000, -1, 0, u"second");
  ComPtr<IPin> audioIn = findPin(mixer.get(), u"AudioIn");
  ASSERT_EQ(connect(second.object->OutputPin(), audioIn.get()), S_OK);
  ASSERT_EQ(control->Run(), S_OK);
  // (While the graph pauses on its way to running, samples that do not fit
  // are dropped; once it runs, the second input waits.)
  long blocked = -1;
  // Blocked once the delivered count stops rising over 50 ms.
  ASSERT_TRUE(waitFor([&] {
    const long before = second.object->delivered();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return (blocked = second.object->delivered()) == before;
  }));
  audioIn->BeginFlush();
  // Flushing ends queue's wait, so delivery resumes.
  EXPECT_TRUE(waitFor([&] { return second.object->delivered() > blocked; }));
  audioIn->EndFlush();
  ASSERT_EQ(control->Stop(), S_OK);

  // A ring smaller than one sample: every sample is dropped at once.
  control2->setBufferSize(1000);
  Made<CPcmSource> big = source(kFormat, constant16(1000, 5), 2000, 20, 0, u"big");
  ASSERT_EQ(graph->Disconnect(audioIn.get()), S_OK);
  ASSERT_EQ(graph->Disconnect(second.object->OutputPin()), S_OK);
  ASSERT_EQ(connect(big.object->OutputPin(), audioIn.get()), S_OK);
  ASSERT_EQ(control->Run(), S_OK);
  // All 20 samples are delivered, since none of them waits.
  EXPECT_TRUE(waitFor([&] { return big.object->delivered() == 20; }));
}

TEST_F(SoundmergeTest, SavesTheBufferSizeAndCapsALoadedOne) {
  ComPtr<IvzSoundmerge> control2 = mixer.as<IvzSoundmerge>();
  uint32_t size = 0;
  control2->getBufferSize(&size);
  EXPECT_EQ(size, 1764000u);
  control2->setBufferSize(44100);
  const std::vector<uint8_t> bytes = save(mixer.get());
  // The last four bytes are the saved capacity, 44100 written little-endian.
  ASSERT_EQ(bytes.size(), 28u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.end()), (std::vector<uint8_t>{0x44, 0xAC, 0, 0}));

  ComPtr<IvzSoundmerge> other = create<IvzSoundmerge>(CLSID_Soundmerge);
  ASSERT_EQ(load(other.get(), bytes), S_OK);
  other->getBufferSize(&size);
  EXPECT_EQ(size, 44100u);

  std::vector<uint8_t> huge(bytes.begin(), bytes.begin() + 24);
  // A stored 0xFFFFFFFF loads as the 32u << 20 cap.
  huge.insert(huge.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  ASSERT_EQ(load(other.get(), huge), S_OK);
  other->getBufferSize(&size);
  EXPECT_EQ(size, 32u << 20);
}

}  // namespace
