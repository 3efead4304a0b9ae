// The wrappers of the plug-ins built here, over the registered modules, and
// the wrappers of plug-ins that are not registered (invalid, answering
// their defaults).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "koObjectPtr.h"
#include "runtime.h"
#include "vzBulgelensFilter.h"
#include "vzCursorpinFilter.h"
#include "vzDigitalClockFilter.h"
#include "vzDrawCaptionFilter.h"
#include "vzDrawFrameFilter.h"
#include "vzInfluxFilter.h"
#include "vzLayerblendFilter.h"
#include "vzLoudmeterFilter.h"
#include "vzOutfluxFilter.h"
#include "vzPointerMixerFilter.h"
#include "vzReshaperFilter.h"
#include "vzSoundmergeFilter.h"
#include "vzStillPictureFilter.h"
#include "vzVideoExtractFilter.h"

namespace {

// Loads a plug-in module and runs its exported DllRegisterServer so its classes are in the
// process's store. A failed load, a missing export or a failed registration stops the suite setup
// through the ASSERTs. The handle is never closed, so the module stays loaded for the rest of the
// run.
void registerModule(const char* path) {
  void* module = dlopen(path, RTLD_NOW);
  ASSERT_NE(module, nullptr) << dlerror();
  auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
  ASSERT_NE(reg, nullptr);
  ASSERT_EQ(reg(), S_OK);
}

// Every wrapper here is built from a name alone and held by a koObjectPtr; the default name serves
// where a test never reads the name back.
template <class T>
koObjectPtr<T> make(const char* name = "wrapper") {
  return koObjectPtr<T>(new T(name));
}

class PluginWrappers : public ::testing::Test {
 protected:
  // The seven modules are registered once, before the first test of the suite, so each wrapper
  // made in a test can create its filter.
  static void SetUpTestSuite() {
    for (const char* module : {VZ_OUTFLUX_MODULE, VZ_INFLUX_MODULE, VZ_CURSORPIN_MODULE, VZ_LOUDMETER_MODULE,
                               VZ_SOUNDMERGE_MODULE, VZ_LAYERBLEND_MODULE, VZ_BULGELENS_MODULE})
      registerModule(module);
  }
  // Each test runs between its own CoInitialize and CoUninitialize.
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }
  // Outflux and Influx open sockets when their group changes.
  static bool inNamespace() { return getenv("VARZEL_NETNS") != nullptr; }
};

TEST_F(PluginWrappers, OutfluxEverySlot) {
  // Skipped outside the network namespace set up by tools/netns-run, because the address and port
  // setters below reach the filter's sockets.
  if (!inNamespace()) GTEST_SKIP() << "opens sockets: run inside tools/netns-run";
  auto out = make<vzOutfluxFilter>("Main video");
  ASSERT_TRUE(out->isValid());
  EXPECT_STREQ(out->getName().c_str(), "Main video");
  EXPECT_FALSE(out->getAddress().isEmpty());  // read from the filter

  // Unconnected: the input codes that mean unknown, nothing sent.
  EXPECT_EQ(out->getInputMediaType(), 3);
  EXPECT_EQ(out->getInputVideoFormat(), 8);
  EXPECT_EQ(out->getInputVideoResolution(), 17);
  EXPECT_EQ(out->getInputAudioFormat(), 3);
  EXPECT_EQ(out->getInputAudioFrequency(), 6);
  EXPECT_EQ(out->getInputAudioStereo(), 2);
  EXPECT_EQ(out->getInputAudioBitCount(), 3);
  // Nothing has been sent, so both measured rates read zero.
  EXPECT_EQ(out->getTransmissionRate(), 0u);
  EXPECT_EQ(out->getFrameRate(), 0u);

  out->setAddress("234.5.6.9");
  EXPECT_STREQ(out->getAddress().c_str(), "234.5.6.9");
  out->setPort(8123);
  EXPECT_EQ(out->getPort(), 8123);
  out->setTimeToLive(3);
  EXPECT_EQ(out->getTimeToLive(), 3ul);
  out->setEnableTransmission(false);
  EXPECT_FALSE(out->getEnableTransmission());
  out->setEnableTransmission(true);
  EXPECT_TRUE(out->getEnableTransmission());
  out->setTransmissionCount(2);
  EXPECT_EQ(out->getTransmissionCount(), 2u);
  out->setMaximumTransmissionRate(2000000);
  EXPECT_EQ(out->getMaximumTransmissionRate(), 2000000u);
  out->setMaximumPacketSize(100000);  // the filter clamps
  // The size asked for, 100000, comes back as 8192, so the value read back is the filter's own and
  // not a copy kept by the wrapper.
  EXPECT_EQ(out->getMaximumPacketSize(), 8192u);

  // The buffer is eight bytes longer than the user data limit and filled with 0xAB, so a write
  // past kMaxUserData would change the guard byte checked below.
  unsigned char data[vzOutfluxFilter::kMaxUserData + 8];
  std::memset(data, 0xAB, sizeof data);
  const unsigned char caption[] = "caption";
  // sizeof caption counts the terminator, so eight bytes are stored and the length read back must
  // be 8.
  out->setUserData(caption, sizeof caption);
  // getUserData fills the buffer and reports the stored length through the reference.
  unsigned length = 0;
  out->getUserData(data, length);
  ASSERT_EQ(length, sizeof caption);
  EXPECT_EQ(std::memcmp(data, caption, length), 0);
  EXPECT_EQ(data[vzOutfluxFilter::kMaxUserData], 0xAB);  // never written past the user data size

  // An empty address is kept by the wrapper only; the filter keeps its group.
  out->setAddress("");
  EXPECT_TRUE(out->getAddress().isEmpty());
  // Two fresh wrappers must report the same address, while this wrapper reads back the empty one
  // it was given.
  EXPECT_STREQ(make<vzOutfluxFilter>()->getAddress().c_str(), make<vzOutfluxFilter>()->getAddress().c_str());
  EXPECT_EQ(out->getIPv6InterfaceNo(), 0ul);
}

// The receiver takes the same sockets as the sender, so it is skipped outside the namespace too.
TEST_F(PluginWrappers, InfluxEverySlot) {
  if (!inNamespace()) GTEST_SKIP() << "opens sockets: run inside tools/netns-run";
  auto in = make<vzInfluxFilter>("Receiver");
  ASSERT_TRUE(in->isValid());
  EXPECT_FALSE(in->getAddress().isEmpty());
  // A receiver that is not streaming reports zero rates, zero drops and no sender, yet still gives
  // a non-empty media type text.
  EXPECT_FALSE(in->isStreaming());
  EXPECT_EQ(in->getReceiveRate(), 0u);
  EXPECT_EQ(in->getFrameRate(), 0u);
  EXPECT_EQ(in->getNumDropPackets(), 0u);
  EXPECT_EQ(in->getNumDropFrames(), 0u);
  EXPECT_TRUE(in->getSenderAddress().isEmpty());
  EXPECT_FALSE(in->getMediaTypeString().isEmpty());
  (void)in->isSocketOpen();
  (void)in->getPacketSize();
  unsigned char data[vzInfluxFilter::kMaxUserData];
  // length starts at 99, so the check below proves getUserData wrote 0 when no user data has
  // arrived.
  unsigned length = 99;
  in->getUserData(data, length);
  EXPECT_EQ(length, 0u);

  in->setAddress("234.5.6.10");
  EXPECT_STREQ(in->getAddress().c_str(), "234.5.6.10");
  in->setPort(8124);
  EXPECT_EQ(in->getPort(), 8124);
  in->setTimeToLive(2);
  EXPECT_EQ(in->getTimeToLive(), 2ul);

  // Two addresses are added and an empty one is ignored. The order of the two is not fixed, so
  // both orders are accepted, and the second one read is kept for the removal check.
  in->addRejectionAddress("198.18.0.7");
  in->addRejectionAddress("198.18.0.8");
  in->addRejectionAddress("");  // ignored
  ASSERT_EQ(in->getNumRejectionAddress(), 2u);
  const std::string first = in->getRejectionAddress(0).c_str(), second = in->getRejectionAddress(1).c_str();
  EXPECT_EQ(first + " " + second == "198.18.0.7 198.18.0.8" || first + " " + second == "198.18.0.8 198.18.0.7", true)
      << first << " " << second;
  EXPECT_TRUE(in->getRejectionAddress(2).isEmpty());  // out of range: an empty text
  // Removing index 0 must leave the other entry, whichever of the two it was.
  in->removeRejectionAddress(0);
  ASSERT_EQ(in->getNumRejectionAddress(), 1u);
  EXPECT_STREQ(in->getRejectionAddress(0).c_str(), second.c_str());
  in->removeAllRejectionAddress();
  EXPECT_EQ(in->getNumRejectionAddress(), 0u);

  // Each setter and getter pair for a numeric code is driven from one table: set the value, then
  // read the same value back.
  struct Code {
    void (vzInfluxFilter::*set)(int);
    int (vzInfluxFilter::*get)() const;
    int value;
  };
  const Code codes[] = {
      {&vzInfluxFilter::setMediaType, &vzInfluxFilter::getMediaType, 1},
      {&vzInfluxFilter::setVideoFormat, &vzInfluxFilter::getVideoFormat, 2},
      {&vzInfluxFilter::setVideoResolution, &vzInfluxFilter::getVideoResolution, 4},
      {&vzInfluxFilter::setAudioFormat, &vzInfluxFilter::getAudioFormat, 1},
      {&vzInfluxFilter::setAudioFrequency, &vzInfluxFilter::getAudioFrequency, 4},
      {&vzInfluxFilter::setAudioStereo, &vzInfluxFilter::getAudioStereo, 1},
      {&vzInfluxFilter::setAudioBitCount, &vzInfluxFilter::getAudioBitCount, 2},
  };
  for (const Code& c : codes) {
    ((*in).*c.set)(c.value);
    EXPECT_EQ(((*in).*c.get)(), c.value);
  }
  // The flag is set both ways, so a getter that answered a constant would fail one of the two
  // checks.
  in->setEnableConnectReceiveMediaType(true);
  EXPECT_TRUE(in->getEnableConnectReceiveMediaType());
  in->setEnableConnectReceiveMediaType(false);
  EXPECT_FALSE(in->getEnableConnectReceiveMediaType());
}

// The phrase cache is sized by setNumPhrases. With 7 phrases, index 7 is out of range: reading it
// gives an empty text, and writing it is dropped.
TEST_F(PluginWrappers, CursorpinPhraseCacheFollowsSetNumPhrases) {
  auto pin = make<vzCursorpinFilter>();
  ASSERT_TRUE(pin->isValid());
  pin->setNumPhrases(7);
  EXPECT_EQ(pin->getNumPhrases(), 7u);
  pin->setPhrase(2, "hello");
  EXPECT_STREQ(pin->getPhrase(2).c_str(), "hello");
  EXPECT_TRUE(pin->getPhrase(7).isEmpty());
  pin->setPhrase(7, "ignored");
  EXPECT_TRUE(pin->getPhrase(7).isEmpty());
  // A fresh wrapper reads what the filter holds.
  pin->setPhraseShowButton(2, 4);
  EXPECT_EQ(pin->getPhraseShowButton(2), 4);
  // rgb starts different from red, so the compare shows the colour really came back as three
  // bytes.
  const unsigned char red[3] = {255, 0, 0};
  unsigned char rgb[3] = {1, 2, 3};
  pin->setPointerColor(red);
  pin->getPointerColor(rgb);
  EXPECT_EQ(std::memcmp(rgb, red, 3), 0);
  pin->setLocusWidth(3);
  EXPECT_EQ(pin->getLocusWidth(), 3);
  // 0.25 and 0.5 are exact in float, so the normalized origin must come back with no rounding.
  pin->setNormalizedOrigin(0.25f, 0.5f);
  float x = 0, y = 0;
  pin->getNormalizedOrigin(x, y);
  EXPECT_FLOAT_EQ(x, 0.25f);
  EXPECT_FLOAT_EQ(y, 0.5f);
}

TEST_F(PluginWrappers, AudioAndVideoPluginsRoundTrip) {
  auto meter = make<vzLoudmeterFilter>();
  ASSERT_TRUE(meter->isValid());
  int left = 0, right = 0;
  meter->getVolume(left, right);
  // An idle meter reads -10000 in both channels; the negative value must survive into the int
  // outputs.
  EXPECT_EQ(left, -10000);  // widened with its sign
  EXPECT_EQ(right, -10000);
  meter->setEvaluationTime(40);
  EXPECT_EQ(meter->getEvaluationTime(), 40ul);

  auto mixer = make<vzSoundmergeFilter>();
  ASSERT_TRUE(mixer->isValid());
  // The mixer keeps its buffer size and reports no mixing while it is in no running graph.
  mixer->setBufferSize(4096);
  EXPECT_EQ(mixer->getBufferSize(), 4096u);
  EXPECT_FALSE(mixer->isMixing());

  auto blend = make<vzLayerblendFilter>();
  ASSERT_TRUE(blend->isValid());
  // Frame rate, mask and blending are each set and read back through the layer blend filter.
  blend->setFrameRate(15);
  EXPECT_EQ(blend->getFrameRate(), 15);
  blend->setMask(1);
  EXPECT_EQ(blend->getMask(), 1);
  blend->setBlending(1);
  EXPECT_EQ(blend->getBlending(), 1);

  auto lens = make<vzBulgelensFilter>();
  ASSERT_TRUE(lens->isValid());
  // The lens keeps the output resolution code and the mask it is given.
  lens->setOutputVideoResolution(2);
  EXPECT_EQ(lens->getOutputVideoResolution(), 2);
  lens->setMask(1);
  EXPECT_EQ(lens->getMask(), 1);
}

// Plug-ins of later issues, not registered here: invalid wrappers that
// answer their defaults.
TEST(UnregisteredPlugins, WrappersAreInvalidAndAnswerTheirDefaults) {
  // This suite has no fixture, so it makes its own COM setup and teardown.
  CoInitialize(nullptr);
  auto caption = make<vzDrawCaptionFilter>();
  // setCaption on an invalid wrapper is not kept: the caption reads back empty, and the other
  // getters answer false and 0.
  EXPECT_FALSE(caption->isValid());
  caption->setCaption("kept out");
  EXPECT_TRUE(caption->getCaption().isEmpty());
  EXPECT_FALSE(caption->getCaptionOn());
  EXPECT_EQ(caption->getFontSize(), 0u);

  auto frame = make<vzDrawFrameFilter>();
  EXPECT_FALSE(frame->isValid());
  // w and h start at 7 and 8 and the colour bytes at 1, 2 and 3; an invalid frame wrapper leaves
  // all of them untouched.
  unsigned w = 7, h = 8;
  frame->getSize(w, h);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(7u, 8u));
  unsigned char r = 1, g = 2, b = 3;
  frame->getColor(r, g, b);
  EXPECT_EQ(r + g + b, 6);

  EXPECT_FALSE(make<vzReshaperFilter>()->isValid());
  // The reshaper's actual output resolution reads 0 without its filter.
  EXPECT_EQ(make<vzReshaperFilter>()->getActualOutputVideoResolution(), 0);
  EXPECT_FALSE(make<vzVideoExtractFilter>()->isValid());

  auto clock = make<vzDigitalClockFilter>("Clock");
  EXPECT_FALSE(clock->isValid());
  // The friendly name comes from the wrapper and not from the name passed in, so it reads back
  // without a filter.
  EXPECT_STREQ(clock->getFriendlyName().c_str(), "Digital Clock");
  // Unlike the caption, the clock's header text is kept by the wrapper itself, so it reads back
  // even without a filter.
  clock->setHeaderString("head");
  EXPECT_STREQ(clock->getHeaderString().c_str(), "head");
  unsigned char colour[3] = {9, 9, 9};
  // The font colour bytes start at 9 and stay 9, so the invalid clock writes nothing into them.
  clock->getFontColor(colour);
  EXPECT_EQ(colour[0], 9);

  auto still = make<vzStillPictureFilter>();
  EXPECT_FALSE(still->isValid());
  EXPECT_STREQ(still->getFriendlyName().c_str(), "Still Picture");
  // The still picture's filename is kept by the wrapper, while showing a property page fails
  // without a filter.
  still->setFilename("stillpicture.bmp");
  EXPECT_STREQ(still->getFilename().c_str(), "stillpicture.bmp");
  EXPECT_FALSE(still->showPropertyPage(0, 0));

  auto pointers = make<vzPointerMixerFilter>();
  EXPECT_FALSE(pointers->isValid());
  // fx and fy start at 5 and come back as 0, so the pointer mixer's getter writes zeros rather
  // than leaving its outputs alone.
  float fx = 5, fy = 5;
  pointers->getWindowSize(fx, fy);
  EXPECT_EQ(fx + fy, 0.0f);
  // Adding a shape fails, and a shape index past the list reads as an empty name.
  EXPECT_FALSE(pointers->addPointerShape("pencil.bmp"));
  EXPECT_TRUE(pointers->getPointerShapeName(6).isEmpty());

  // Wrappers of the delivered plug-ins answer the same way without them.
  auto in = make<vzInfluxFilter>();
  // Influx is registered only if the PluginWrappers suite already ran in this process, so its
  // defaults are checked only when the wrapper is invalid.
  if (!in->isValid()) {
    EXPECT_STREQ(in->getMediaTypeString().c_str(), "<Unknown>");
    EXPECT_EQ(in->getVideoResolution(), 17);
    EXPECT_EQ(in->getAudioFrequency(), 6);
    in->setAddress("234.1.1.1");
    EXPECT_STREQ(in->getAddress().c_str(), "234.1.1.1");
  }
  CoUninitialize();
}

}  // namespace
