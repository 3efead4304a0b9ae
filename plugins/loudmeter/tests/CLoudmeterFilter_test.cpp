// The volume indicator made from its module, alone and in a graph between a
// test tone source and a capturing renderer.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio_test_filters.h"
#include "IvzLoudmeter.h"
#include "plugin_graph_test.h"
#include "property_page.h"

namespace {

using namespace audio_testing;
using platform::com::ComPtr;

class LoudmeterTest : public PluginGraphTest {
 protected:
  LoudmeterTest() : PluginGraphTest(VZ_LOUDMETER_MODULE) {}
};

TEST_F(LoudmeterTest, NewFilterIsSilentWithoutFormat) {
  ComPtr<IvzLoudmeter> meter = create<IvzLoudmeter>(CLSID_Loudmeter);
  ASSERT_TRUE(meter);
  int16_t levels[2] = {1, 1};
  int16_t channels = -1, bits = -1;
  int32_t rate = -1;
  uint32_t ms = 0;
  EXPECT_EQ(meter->getVolume(levels), S_OK);
  meter->getChannels(&channels);
  meter->getBitsPerSample(&bits);
  meter->getSamplesPerSec(&rate);
  meter->getEvaluationTime(&ms);
  EXPECT_EQ(levels[0], -10000);
  EXPECT_EQ(levels[1], -10000);
  EXPECT_EQ(channels, 0);
  EXPECT_EQ(bits, 0);
  EXPECT_EQ(rate, 0);
  EXPECT_EQ(ms, 20u);
  CAUUID pages{};
  ASSERT_EQ(meter.as<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
  ASSERT_EQ(pages.cElems, 1u);
  EXPECT_EQ(pages.pElems[0], CLSID_LoudmeterProp);
  CoTaskMemFree(pages.pElems);
}

TEST_F(LoudmeterTest, AcceptsOnlyPcmAudio) {
  ComPtr<IBaseFilter> filter = create(CLSID_Loudmeter);
  ComPtr<IPin> in = findPin(filter.get(), u"In");
  ASSERT_TRUE(in);
  CMediaType pcm = pcmType(pcmFormat(2, 44100, 16));
  EXPECT_EQ(in->QueryAccept(&pcm), S_OK);
  CMediaType mp3 = pcm;
  mp3.SetSubtype(&MEDIASUBTYPE_MP3);
  EXPECT_EQ(in->QueryAccept(&mp3), S_FALSE);
  CMediaType video = pcm;
  video.SetType(&MEDIATYPE_Video);
  EXPECT_EQ(in->QueryAccept(&video), S_FALSE);
}

// A tone read from a WAV file the test wrote passes unchanged, and the
// meter reads its peaks: 16384 left (-6.02 dB), 8192 right (-12.04 dB).
TEST_F(LoudmeterTest, MeasuresAToneFromAWavFileAndPassesItUnchanged) {
  const WAVEFORMATEX format = pcmFormat(2, 44100, 16);
  const std::filesystem::path wav = std::filesystem::path(VZ_TEST_OUTPUT_DIR) / "loudmeter_tone.wav";
  ASSERT_TRUE(writeWav(wav, format, tone16(format, 44100, 16384, 441.0, 8192)));
  PcmSourceOptions options;
  WAVEFORMATEX read{};
  ASSERT_TRUE(readWav(wav, &read, &options.data));
  options.format = read;
  Made<CPcmSource> source = make<CPcmSource>(options);
  Made<CPcmCapture> capture = make<CPcmCapture>();
  ComPtr<IBaseFilter> meter = create(CLSID_Loudmeter);
  add(source.filter.get(), u"tone");
  add(meter.get(), u"meter");
  add(capture.filter.get(), u"capture");
  ASSERT_EQ(connect(source.object->OutputPin(), findPin(meter.get(), u"In").get()), S_OK);
  ASSERT_EQ(connect(findPin(meter.get(), u"Out").get(), capture.object->InputPin()), S_OK);

  ComPtr<IvzLoudmeter> control2 = meter.as<IvzLoudmeter>();
  int16_t channels = 0, bits = 0;
  int32_t rate = 0;
  control2->getChannels(&channels);
  control2->getBitsPerSample(&bits);
  control2->getSamplesPerSec(&rate);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(bits, 16);
  EXPECT_EQ(rate, 44100);

  // Ten buffers of the last second stay in the ring.
  control2->setEvaluationTime(60000);
  ASSERT_EQ(control->Run(), S_OK);
  ASSERT_TRUE(capture.object->waitForBytes(options.data.size(), std::chrono::seconds(10)));
  EXPECT_EQ(capture.object->bytes(), options.data);
  // A buffer's frames enter the window as they play, from its arrival on: the
  // meter hears a whole buffer of 10 ms only once 10 ms have passed (the
  // tone's first peak is its 26th frame, 0.57 ms in).
  std::this_thread::sleep_for(std::chrono::milliseconds(11));
  int16_t levels[2] = {0, 0};
  control2->getVolume(levels);
  EXPECT_EQ(levels[0], -602);
  EXPECT_EQ(levels[1], -1204);

  // 20 ms after the last buffer ended nothing is in the window.
  control2->setEvaluationTime(20);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  control2->getVolume(levels);
  EXPECT_EQ(levels[0], -10000);
  EXPECT_EQ(levels[1], -10000);
  EXPECT_EQ(control->Stop(), S_OK);
}

TEST_F(LoudmeterTest, SavesAndReloadsTheEvaluationTime) {
  ComPtr<IvzLoudmeter> meter = create<IvzLoudmeter>(CLSID_Loudmeter);
  meter->setEvaluationTime(900);
  const std::vector<uint8_t> bytes = save(meter.get());
  ASSERT_EQ(bytes.size(), 28u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.end()), (std::vector<uint8_t>{0x84, 0x03, 0, 0}));
  ULARGE_INTEGER max{};
  meter.as<IPersistStream>()->GetSizeMax(&max);
  EXPECT_EQ(max.QuadPart, 28u);

  ComPtr<IvzLoudmeter> other = create<IvzLoudmeter>(CLSID_Loudmeter);
  ASSERT_EQ(load(other.get(), bytes), S_OK);
  uint32_t ms = 0;
  other->getEvaluationTime(&ms);
  EXPECT_EQ(ms, 900u);
  // A stream cut short changes nothing.
  EXPECT_NE(load(other.get(), std::vector<uint8_t>(bytes.begin(), bytes.end() - 2)), S_OK);
}

}  // namespace
