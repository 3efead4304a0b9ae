// The digital clock: a video source drawing the current local time with a
// header and a footer text (clock_face.h) at the set resolution and frame
// rate. Output pin 0 "Output" (id "Out"), uncompressed RGB24.
//
// Threads: the pin's streaming thread draws; the interface's callers and the
// graph's thread change settings. _settingsLock guards the settings; it is
// taken last, and nothing is locked under it. The face (fonts) belongs to the
// streaming thread.
#pragma once

#include <mutex>

#include "clock_face.h"
#include "IvzDigitalClock.h"
#include "paced_video_stream.h"
#include "persist_stream_base.h"
#include "property_page.h"
#include "source.h"
#include "video_resolution.h"

class CDigitalClockFilter : public CSource,
                            public IvzDigitalClock,
                            public platform::com::PersistStreamBase,
                            public ISpecifyPropertyPages,
                            public PacedVideoOwner {
 public:
  // Resolution, rate, font size (i32 each), font and background colour
  // (3 bytes each), header and footer (512 bytes each, zero-padded).
  static constexpr int kSavedFieldsSize = 3 * 4 + 2 * 3 + 2 * kTextBufferSize;
  static constexpr int kDefaultFrameRate = 10;

  explicit CDigitalClockFilter(HRESULT* phr);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IvzDigitalClock
  HRESULT getOutputVideoResolution(int* code) override;
  HRESULT setOutputVideoResolution(int code) override;
  HRESULT getFrameRate(int* rate) override;
  HRESULT setFrameRate(int rate) override;
  HRESULT getFontSize(int* size) override;
  HRESULT setFontSize(int size) override;
  HRESULT getFontColor(unsigned char* rgb) override;
  HRESULT setFontColor(const unsigned char* rgb) override;
  HRESULT getBackgroundColor(unsigned char* rgb) override;
  HRESULT setBackgroundColor(const unsigned char* rgb) override;
  HRESULT getHeaderString(char* buffer) override;
  HRESULT setHeaderString(const char* text) override;
  HRESULT getFooterString(char* buffer) override;
  HRESULT setFooterString(const char* text) override;

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT GetPages(CAUUID* pages) override;

  // PacedVideoOwner
  void videoFormat(int* width, int* height, int* frameRate) override;
  void drawFrame(const platform::text::BitmapView& frame) override;

 protected:
  HRESULT WriteToStream(IStream* stream) override;
  HRESULT ReadFromStream(IStream* stream) override;
  int SizeMax() override { return kSavedFieldsSize; }
  DWORD GetSoftwareVersion() override { return 1; }

 private:
  void reconnectOutput();

  std::mutex _settingsLock;
  int _resolution = kDefaultVideoResolution;
  int _frameRate = kDefaultFrameRate;
  ClockFaceSettings _face;  // guarded by _settingsLock
  ClockFace _drawer;        // streaming thread only
  CPacedVideoStream* _stream = nullptr;  // owned by CSource
};
