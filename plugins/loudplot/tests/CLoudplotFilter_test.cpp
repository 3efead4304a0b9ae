// The volume graph made from its module, in a graph: pairs made as inputs
// connect and removed as disconnected inputs are let go, pin names and ids,
// levels per pair, pass-through of the audio, and saved settings.
#include <gtest/gtest.h>

#include "audio_test_filters.h"
#include "IvzLoudplot.h"
#include "plugin_graph_test.h"
#include "property_page.h"

namespace {

using namespace audio_testing;
using platform::com::ComPtr;

// Stereo, 44.1 kHz, 16-bit PCM: 4 bytes per frame.
const WAVEFORMATEX kFormat = pcmFormat(2, 44100, 16);

class LoudplotTest : public PluginGraphTest {
 protected:
  LoudplotTest() : PluginGraphTest(VZ_LOUDPLOT_MODULE) {}

  // Every test gets a fresh filter, added to the graph as "plot".
  void SetUp() override {
    PluginGraphTest::SetUp();
    plot = create(CLSID_Loudplot);
    add(plot.get(), u"plot");
  }
  void TearDown() override {
    // The filter reference is dropped before the fixture tears the graph down.
    plot.reset();
    PluginGraphTest::TearDown();
  }

  // Names and ids of the filter's pins, in pin order.
  std::vector<std::pair<std::u16string, std::u16string>> pins() {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    ComPtr<IEnumPins> e;
    plot->EnumPins(e.put());
    ComPtr<IPin> p;
    ULONG n = 0;
    while (e->Next(1, p.put(), &n) == S_OK) out.emplace_back(pinName(p.get()), pinId(p.get()));
    return out;
  }
  int inputs() {
    int32_t n = 0;
    plot.as<IvzLoudplot>()->getNumInputs(&n);
    return n;
  }
  Made<CPcmSource> tone(int left, int right, const char16_t* name) {
    // Each source plays tone16's 4410 frames of a 441 Hz tone with the given left and right
    // amplitudes.
    PcmSourceOptions options{kFormat, tone16(kFormat, 4410, left, 441.0, right), 1764, -1, 5};
    Made<CPcmSource> made = make<CPcmSource>(options);
    add(made.filter.get(), name);
    return made;
  }

  ComPtr<IBaseFilter> plot;
};

using PinList = std::vector<std::pair<std::u16string, std::u16string>>;

TEST_F(LoudplotTest, NewFilterHasOnePairAndStrictPinIds) {
  EXPECT_EQ(pins(), (PinList{{u"Input1", u"0"}, {u"Output1", u"1"}}));
  EXPECT_EQ(inputs(), 1);
  EXPECT_TRUE(findPin(plot.get(), u"0"));
  EXPECT_TRUE(findPin(plot.get(), u"1"));
  // Only an exact decimal id of an existing pin is found; leading zeros, signs, spaces, hex, an
  // empty id and overflow all fail.
  for (const char16_t* id : {u"2", u"-1", u"00", u"+0", u" 0", u"0x", u"", u"99999999999999999999"}) {
    ComPtr<IPin> pin;
    EXPECT_EQ(plot->FindPin(id, pin.put()), VFW_E_NOT_FOUND);
  }
  // Flushing needs both ends of the pair connected.
  EXPECT_EQ(findPin(plot.get(), u"0")->BeginFlush(), VFW_E_NOT_CONNECTED);
  EXPECT_EQ(findPin(plot.get(), u"0")->EndFlush(), VFW_E_NOT_CONNECTED);
  // The free pair's output offers no type.
  ComPtr<IEnumMediaTypes> types;
  ASSERT_EQ(findPin(plot.get(), u"1")->EnumMediaTypes(types.put()), S_OK);
  AM_MEDIA_TYPE* mt = nullptr;
  ULONG fetched = 0;
  // S_FALSE with nothing fetched: the free pair's input is unconnected, so its output offers no
  // type.
  EXPECT_EQ(types->Next(1, &mt, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
}

TEST_F(LoudplotTest, PairsComeAndGoWhileTheGraphExists) {
  Made<CPcmSource> a = tone(16384, 8192, u"a");
  Made<CPcmSource> b = tone(32767, 1, u"b");
  ASSERT_EQ(connect(a.object->OutputPin(), findPin(plot.get(), u"0").get()), S_OK);
  // Connecting Input1 adds pair 2, and the outputs' ids move up to 2 and 3.
  EXPECT_EQ(pins(), (PinList{{u"Input1", u"0"}, {u"Input2", u"1"}, {u"Output1", u"2"}, {u"Output2", u"3"}}));
  ASSERT_EQ(connect(b.object->OutputPin(), findPin(plot.get(), u"1").get()), S_OK);
  EXPECT_EQ(inputs(), 3);

  // Disconnecting Input1 while Input3 is free and letting it go removes its pair.
  {
    // The test keeps its own reference to Input1, so the pair stays until that reference is
    // released at the end of the block.
    ComPtr<IPin> input1 = findPin(plot.get(), u"0");
    ASSERT_EQ(graph->Disconnect(a.object->OutputPin()), S_OK);
    ASSERT_EQ(graph->Disconnect(input1.get()), S_OK);
  }
  // Pair 1 is gone and the remaining pairs are renumbered, keeping their names.
  EXPECT_EQ(pins(), (PinList{{u"Input2", u"0"}, {u"Input3", u"1"}, {u"Output2", u"2"}, {u"Output3", u"3"}}));
  // The next pair made is number 4.
  ASSERT_EQ(connect(a.object->OutputPin(), findPin(plot.get(), u"1").get()), S_OK);
  // The counter counts every pair ever made, so the new pair is named 4; its id 5 is 3 pairs plus
  // index 2.
  EXPECT_EQ(pins().back(), (std::pair<std::u16string, std::u16string>{u"Output4", u"5"}));
  EXPECT_EQ(inputs(), 3);
}

TEST_F(LoudplotTest, MeasuresEveryPairAndPassesAudioThrough) {
  Made<CPcmSource> a = tone(16384, 8192, u"a");
  Made<CPcmSource> b = tone(32767, 1, u"b");
  Made<CPcmCapture> capture = make<CPcmCapture>();
  add(capture.filter.get(), u"capture");
  ASSERT_EQ(connect(a.object->OutputPin(), findPin(plot.get(), u"0").get()), S_OK);
  ASSERT_EQ(connect(b.object->OutputPin(), findPin(plot.get(), u"1").get()), S_OK);
  // Output1 is pin 3 now (three inputs).
  ComPtr<IPin> output1 = findPin(plot.get(), u"3");
  ASSERT_EQ(pinName(output1.get()), u"Output1");
  ASSERT_EQ(connect(output1.get(), capture.object->InputPin()), S_OK);
  // The output now carries the input's type only.
  CMediaType other = pcmType(pcmFormat(1, 8000, 8));
  EXPECT_EQ(output1->QueryAccept(&other), S_FALSE);

  ComPtr<IvzLoudplot> levels = plot.as<IvzLoudplot>();
  // A long evaluation window lets the levels cover the whole tone.
  levels->setEvaluationTime(2000);
  ASSERT_EQ(control->Run(), S_OK);
  // 4410 frames × 4 bytes = 17640 bytes, one pass of source a's tone.
  const size_t second = 4410 * 4;
  ASSERT_TRUE(capture.object->waitForBytes(second, std::chrono::seconds(10)));
  const std::vector<BYTE> got = capture.object->bytes();
  // The output's bytes equal the source's, so the audio passes through unchanged.
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + second, tone16(kFormat, 4410, 16384, 441.0, 8192).begin()));

  int16_t first[2] = {0, 0}, secondPair[2] = {0, 0};
  levels->getVolume(0, first);
  levels->getVolume(1, secondPair);
  // Levels are in hundredths of a dB: 16384 is half of 32768, and 20·log10(0.5) ≈ -6.02 dB gives
  // -602; a quarter gives -1204.
  EXPECT_EQ(first[0], -602);
  EXPECT_EQ(first[1], -1204);
  EXPECT_EQ(secondPair[0], 0);
  // A peak of 1 is 20·log10(1/32768) ≈ -90.3 dB, giving -9030.
  EXPECT_EQ(secondPair[1], -9030);
  int16_t untouched[2] = {7, 7};
  levels->getVolume(5, untouched);
  // Indexes outside the pairs, above or below, leave the array as it was.
  levels->getVolume(-1, untouched);
  EXPECT_EQ(untouched[0], 7);
  EXPECT_EQ(untouched[1], 7);
  // The free input has no data.
  levels->getVolume(2, untouched);
  // Index 2 is the free input: it is written, with -10000 for no data.
  EXPECT_EQ(untouched[0], -10000);
  ASSERT_EQ(control->Stop(), S_OK);
}

TEST_F(LoudplotTest, SavesEvaluationAndDisplayTime) {
  plot.as<IvzLoudplot>()->setEvaluationTime(120);
  plot.as<IvzLoudplotDisplay>()->setDisplayTime(3);
  const std::vector<uint8_t> bytes = save(plot.get());
  // 24 bytes of CPersistStream header plus the 8 bytes of settings.
  ASSERT_EQ(bytes.size(), 32u);
  // Version 8 in the stamp.
  EXPECT_EQ(bytes[20], '8');
  // Each setting is a little-endian u32: 120 ms, then index 3.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.end()), (std::vector<uint8_t>{120, 0, 0, 0, 3, 0, 0, 0}));
  ComPtr<IBaseFilter> other = create(CLSID_Loudplot);
  // A second filter loads the same bytes and must report the same settings.
  ASSERT_EQ(load(other.get(), bytes), S_OK);
  int32_t ms = 0, index = -1;
  other.as<IvzLoudplot>()->getEvaluationTime(&ms);
  other.as<IvzLoudplotDisplay>()->getDisplayTime(&index);
  EXPECT_EQ(ms, 120);
  EXPECT_EQ(index, 3);
  ULARGE_INTEGER max{};
  other.as<IPersistStream>()->GetSizeMax(&max);
  // GetSizeMax is also 32, SizeMax's 8 plus the header.
  EXPECT_EQ(max.QuadPart, 32u);
}

}  // namespace
