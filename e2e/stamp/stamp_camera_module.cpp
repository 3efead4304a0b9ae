// A plug-in module for the system tests and benchmarks: a video capture
// device named "Stamp Camera" whose frames carry the time stamp of
// stamp_code.h, drawn when the frame is made (stamp::drawPicture). Size and rate come from
// $VARZEL_STAMP_CAMERA ("WIDTHxHEIGHT@RATE", default 640x480@30), read when
// the device is created. The frames made are counted in the file
// $VARZEL_MADE_FRAMES names (frame_tally.h).
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "device_interfaces.h"
#include "filter_factory.h"
#include "frame_tally.h"
#include "media_types.h"
#include "module.h"
#include "paced_video_stream.h"
#include "source.h"
#include "stamp_code.h"

namespace {

constexpr CLSID CLSID_StampCamera = platform::com::guid("{6E1F3C52-94A7-4B0D-8C26-3A5D7E90B148}");

struct Format {
  int width = 640;
  int height = 480;
  int rate = 30;
};

Format formatFromEnvironment() {
  Format f;
  const char* text = std::getenv("VARZEL_STAMP_CAMERA");
  Format read;
  if (text && std::sscanf(text, "%dx%d@%d", &read.width, &read.height, &read.rate) == 3 && read.width >= 64 &&
      read.width <= 4096 && read.height >= 16 && read.height <= 4096 && read.rate >= 1 && read.rate <= 120)
    f = read;
  return f;
}

class CStampCamera final : public CSource, public PacedVideoOwner {
 public:
  explicit CStampCamera(HRESULT* phr) : CSource("Stamp Camera", nullptr, CLSID_StampCamera, phr) {
    new (std::nothrow) CPacedVideoStream(phr, this, this, u"Capture");
    if (m_paStreams.empty() && phr) *phr = E_OUTOFMEMORY;
  }

  void videoFormat(int* width, int* height, int* frameRate) override {
    *width = _format.width;
    *height = _format.height;
    *frameRate = _format.rate;
  }

  // Streaming thread only.
  void drawFrame(const platform::text::BitmapView& frame) override {
    stamp::drawPicture(frame.data, frame.stride, frame.width, frame.height, _frame++);
    static platform::devices::FrameTally made("VARZEL_MADE_FRAMES");
    made.add();
  }

 private:
  const Format _format = formatFromEnvironment();
  std::uint32_t _frame = 0;
};

using platform::com::PinInfo;

const platform::com::ClassEntry kClasses[] = {
    {"Stamp Camera", CLSID_StampCamera, &platform::mediabase::createInstance<CStampCamera>},
};

const platform::com::FilterInfo kFilters[] = {
    {CLSID_StampCamera, "Stamp Camera", 0x200000,
     {PinInfo{"Capture", false, true, false, false, GUID_NULL, "", {{MEDIATYPE_Video, MEDIASUBTYPE_RGB24}}}},
     CLSID_VideoInputDeviceCategory, "Stamp Camera"},
};

}  // namespace

VZ_COM_MODULE(kClasses, kFilters)
