// Capture filters: format negotiation and pin interfaces without a device;
// the device itself only where one is present.
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include "audio_capture.h"
#include "com_ptr.h"
#include "counting_renderer.h"
#include "device_list.h"
#include "media_classes.h"
#include "pin_category.h"
#include "v4l2_modes.h"
#include "video_capture.h"

namespace platform::devices {
namespace {

using platform::mediabase::testing::CCountingRenderer;

// Each case builds a media type from a V4L2 mode and its line length. BGR24 640x480 at 1920 bytes
// a line becomes top-down RGB24 (height -480) of 1920 * 480 = 921600 bytes. YUYV 320x240 at 640
// bytes a line is 153600 bytes. Lines longer than packed, such as 768 or 2048 here, are refused,
// and MJPEG has no fixed sample size.
TEST(V4l2ModeTest, MediaTypesOfModes) {
  struct Case {
    const char* what;
    V4l2Mode mode;
    std::uint32_t bytesPerLine;
    bool carried;
    GUID subtype;
    LONG height;         // as the header says
    ULONG sampleSize;
  } cases[] = {
      {"BGR24 is top-down RGB24", {V4L2_PIX_FMT_BGR24, 640, 480, 333333}, 1920, true, MEDIASUBTYPE_RGB24, -480, 921600},
      {"YUYV is YUY2", {V4L2_PIX_FMT_YUYV, 320, 240, 0}, 640, true, MEDIASUBTYPE_YUY2, 240, 153600},
      {"YUYV with padded lines", {V4L2_PIX_FMT_YUYV, 320, 240, 0}, 768, false, GUID_NULL, 0, 0},
      {"MJPEG: variable size", {V4L2_PIX_FMT_MJPEG, 1280, 720, 0}, 0, true, MEDIASUBTYPE_MJPG, 720, 0},
      {"RGB rows padded beyond a DIB's", {V4L2_PIX_FMT_BGR24, 640, 480, 0}, 2048, false, GUID_NULL, 0, 0},
      {"a format we do not carry", {V4L2_PIX_FMT_NV12, 640, 480, 0}, 640, false, GUID_NULL, 0, 0},
      {"no width", {V4L2_PIX_FMT_YUYV, 0, 480, 0}, 0, false, GUID_NULL, 0, 0},
  };
  for (const Case& c : cases) {
    const auto mt = mediaTypeOfMode(c.mode, c.bytesPerLine);
    // ASSERT rather than EXPECT stops the test before a missing type is dereferenced below.
    ASSERT_EQ(mt.has_value(), c.carried) << c.what;
    if (!mt) continue;
    EXPECT_EQ(*mt->Subtype(), c.subtype) << c.what;
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(mt->Format());
    EXPECT_EQ(info->bmiHeader.biHeight, c.height) << c.what;
    EXPECT_EQ(mt->GetSampleSize(), c.sampleSize) << c.what;
    // The mode's frame time is copied into AvgTimePerFrame: 333333 in the first case and 0 in the
    // rest.
    EXPECT_EQ(info->AvgTimePerFrame, c.mode.frameTime) << c.what;
  }
}

// The list puts yuyvHd before yuyvVga, so getting yuyvVga for an uncarried current mode shows that
// nearness to 640x480 decides, not list order. Without YUYV, MJPEG is taken, and NV12 alone or an
// empty list yields nothing.
TEST(V4l2ModeTest, ChoosingAMode) {
  const V4l2Mode nv12{V4L2_PIX_FMT_NV12, 640, 480, 0};
  const V4l2Mode mjpg{V4L2_PIX_FMT_MJPEG, 640, 480, 0};
  const V4l2Mode yuyvSmall{V4L2_PIX_FMT_YUYV, 160, 120, 0};
  const V4l2Mode yuyvVga{V4L2_PIX_FMT_YUYV, 640, 480, 0};
  const V4l2Mode yuyvHd{V4L2_PIX_FMT_YUYV, 1920, 1080, 0};
  const std::vector<V4l2Mode> all{nv12, mjpg, yuyvSmall, yuyvHd, yuyvVga};
  EXPECT_EQ(chooseMode(all, yuyvHd), yuyvHd) << "the current mode when carried";
  EXPECT_EQ(chooseMode(all, nv12), yuyvVga) << "else the preferred format nearest 640x480";
  EXPECT_EQ(chooseMode({nv12, mjpg}, std::nullopt), mjpg);
  EXPECT_FALSE(chooseMode({nv12}, nv12)) << "nothing carried";
  EXPECT_FALSE(chooseMode({}, std::nullopt));
}

// Frames of 4 bytes and 176400 bytes a second, as 44100 Hz stereo 16-bit. The 50 ms default is
// 176400 / 20 = 8820 bytes, 4099 is cut to 4096, a multiple of 4, and 1 byte is raised to one
// frame. Sizes are capped at one second and counts at 64 buffers.
TEST(AudioCaptureBuffersTest, SuggestionsAndDefaults) {
  constexpr unsigned kBlock = 4, kSecond = 176400;
  struct Case {
    const char* what;
    LONG buffers, size;
    LONG wantBuffers, wantSize;
  } cases[] = {
      {"no preference: 8 of 50 ms", -1, -1, 8, 8820},
      {"taken as given", 4, 4096, 4, 4096},
      {"size cut to whole frames", 3, 4099, 3, 4096},
      {"less than a frame is one frame", 2, 1, 2, 4},
      {"at most one second", 2, 1'000'000, 2, 176400},
      {"at most 64 buffers", 1000, 4096, 64, 4096},
  };
  for (const Case& c : cases) {
    // The last two fields, alignment and prefix, are -1. In the first case -1 for count and size
    // stands for no preference.
    ALLOCATOR_PROPERTIES suggested{c.buffers, c.size, -1, -1};
    const ALLOCATOR_PROPERTIES p = audioCaptureBuffers(suggested, kBlock, kSecond);
    EXPECT_EQ(p.cBuffers, c.wantBuffers) << c.what;
    EXPECT_EQ(p.cbBuffer, c.wantSize) << c.what;
  }
}

// Any failure gives GUID_NULL, which never equals PIN_CATEGORY_CAPTURE. Failures are: no
// IKsPropertySet, a result other than S_OK, or a returned size other than a GUID's.
GUID pinCategory(IPin* pin) {
  com::ComPtr<IKsPropertySet> properties;
  GUID category = GUID_NULL;
  if (FAILED(pin->QueryInterface(IID_IKsPropertySet, properties.putVoid()))) return category;
  DWORD returned = 0;
  if (properties->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category, sizeof category, &returned) !=
          S_OK ||
      returned != sizeof category)
    return GUID_NULL;
  return category;
}

// Both filters are built without any device, yet their pins still answer IKsPropertySet.
TEST(CaptureFilterTest, PinsAnswerTheirCategoryWithoutADevice) {
  HRESULT hr = S_OK;
  com::ComPtr<CAudioCapture> audio(new CAudioCapture(&hr, "vz_no_such_device"));
  com::ComPtr<CVideoCapture> video(new CVideoCapture(&hr));
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(pinCategory(audio->GetPin(0)), PIN_CATEGORY_CAPTURE);
  EXPECT_EQ(pinCategory(video->GetPin(0)), PIN_CATEGORY_CAPTURE);

  com::ComPtr<IKsPropertySet> properties;
  ASSERT_EQ(audio->GetPin(0)->QueryInterface(IID_IKsPropertySet, properties.putVoid()), S_OK);
  DWORD support = 0;
  EXPECT_EQ(properties->QuerySupported(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, &support), S_OK);
  EXPECT_EQ(support, KSPROPERTY_SUPPORT_GET);
  GUID category;
  // A GUID other than AMPROPSETID_Pin is given as the property set, so the set check answers
  // before property id 0 is looked at.
  EXPECT_EQ(properties->Get(PIN_CATEGORY_PREVIEW, 0, nullptr, 0, &category, sizeof category, nullptr),
            E_PROP_SET_UNSUPPORTED);
  EXPECT_EQ(properties->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category, 4, nullptr),
            E_UNEXPECTED) << "a buffer shorter than a GUID";

  // No device: the video pin offers nothing, and no analog decoder is claimed.
  EXPECT_FALSE(video->open("/no/such/video"));
  com::ComPtr<IAMAnalogVideoDecoder> analog;
  EXPECT_EQ(video->QueryInterface(IID_IAMAnalogVideoDecoder, analog.putVoid()), E_NOINTERFACE);
}

// Suggestions are taken only before connecting. GetAllocatorProperties has nothing to report until
// then, the connection uses the suggested 6 buffers of 2048 bytes, and a suggestion made
// afterwards is refused.
TEST(CaptureFilterTest, SuggestedBuffersReachTheConnection) {
  platform::media::registerMediaClasses();
  com::ComPtr<IGraphBuilder> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()),
            S_OK);
  HRESULT hr = S_OK;
  com::ComPtr<CAudioCapture> audio(new CAudioCapture(&hr, "vz_no_such_device"));
  com::ComPtr<CCountingRenderer> sink(new CCountingRenderer(&hr, MEDIATYPE_Audio));
  ASSERT_EQ(graph->AddFilter(audio.get(), u"Capture"), S_OK);
  ASSERT_EQ(graph->AddFilter(sink.get(), u"Sink"), S_OK);
  com::ComPtr<IAMBufferNegotiation> negotiation;
  ASSERT_EQ(audio->GetPin(0)->QueryInterface(IID_IAMBufferNegotiation, negotiation.putVoid()), S_OK);
  ALLOCATOR_PROPERTIES props{};
  EXPECT_EQ(negotiation->GetAllocatorProperties(&props), VFW_E_NOT_CONNECTED);
  const ALLOCATOR_PROPERTIES suggested{6, 2048, -1, -1};
  ASSERT_EQ(negotiation->SuggestAllocatorProperties(&suggested), S_OK);
  ASSERT_EQ(graph->ConnectDirect(audio->GetPin(0), sink->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(negotiation->GetAllocatorProperties(&props), S_OK);
  EXPECT_EQ(props.cBuffers, 6);
  EXPECT_EQ(props.cbBuffer, 2048);
  EXPECT_EQ(negotiation->SuggestAllocatorProperties(&suggested), VFW_E_ALREADY_CONNECTED);
  // Without the device the stream cannot start, and says so.
  auto control = graph.as<IMediaControl>();
  EXPECT_TRUE(FAILED(control->Run()));
  control->Stop();
}

// Runs only where a V4L2 device is listed. It opens the first one and requires its first offered
// type to be video.
TEST(CaptureFilterTest, RealVideoDeviceOffersAType) {
  const auto devices = listVideoCaptureDevices();
  if (devices.empty()) GTEST_SKIP() << "no V4L2 capture device on this machine";
  HRESULT hr = S_OK;
  com::ComPtr<CVideoCapture> video(new CVideoCapture(&hr));
  ASSERT_TRUE(video->open(devices.front().path)) << devices.front().path << " offers no format we carry";
  com::ComPtr<IEnumMediaTypes> types;
  ASSERT_EQ(video->GetPin(0)->EnumMediaTypes(types.put()), S_OK);
  AM_MEDIA_TYPE* mt = nullptr;
  ULONG fetched = 0;
  ASSERT_EQ(types->Next(1, &mt, &fetched), S_OK);
  EXPECT_EQ(mt->majortype, MEDIATYPE_Video);
  DeleteMediaType(mt);
}

}  // namespace
}  // namespace platform::devices
