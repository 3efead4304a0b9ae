// The still picture: a video source showing a BMP file (picture_file.h) at
// the set resolution, output mode and frame rate, with optional noise.
// Output pin 0 "Output" (id "Out"), uncompressed RGB24.
//
// Threads: the pin's streaming thread draws; the interface's callers and the
// graph's thread change settings. _settingsLock guards the settings, the
// picture and the placed frame; files are read without it. It is taken
// last, and nothing is locked under it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "bitmap.h"
#include "IvzStillPicture.h"
#include "paced_video_stream.h"
#include "persist_stream_base.h"
#include "property_page.h"
#include "source.h"
#include "video_resolution.h"

class CStillPictureFilter : public CSource,
                            public IvzStillPicture,
                            public platform::com::PersistStreamBase,
                            public ISpecifyPropertyPages,
                            public PacedVideoOwner {
 public:
  // Resolution, mode, rate (i32 each), noise (1 byte), file name (2048
  // bytes, zero-padded).
  static constexpr int kSavedFieldsSize = 3 * 4 + 1 + kFilenameBufferSize;
  static constexpr int kDefaultFrameRate = 10;
  static constexpr int kMaxThroughExtent = 4096;
  static constexpr int kNoiseAmplitude = 12;

  explicit CStillPictureFilter(HRESULT* phr);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IvzStillPicture
  HRESULT getOutputVideoResolution(int* code) override;
  HRESULT setOutputVideoResolution(int code) override;
  HRESULT getOutputMode(int* mode) override;
  HRESULT setOutputMode(int mode) override;
  HRESULT getFilename(char* buffer) override;
  HRESULT setFilename(const char* name) override;
  HRESULT getFrameRate(int* rate) override;
  HRESULT setFrameRate(int rate) override;
  HRESULT getNoiseOn(bool* on) override;
  HRESULT setNoiseOn(bool on) override;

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
  // With _settingsLock held.
  void frameSize(int* width, int* height) const;
  // Stores the name and reads its picture; reconnects when the frame size changed.
  HRESULT loadPicture(const std::string& name);
  void reconnectOutput();

  std::mutex _settingsLock;
  int _resolution = kDefaultVideoResolution;
  int _mode = StillPictureFit;
  int _frameRate = kDefaultFrameRate;
  bool _noise = false;
  std::string _filename;
  platform::text::Bitmap _picture;  // empty when none could be read
  platform::text::Bitmap _placed;   // the picture placed in the last frame size and mode
  int _placedMode = -1;             // mode of _placed; -1 when it must be made again
  std::uint32_t _noiseSeed = 0x9E3779B9u;
  CPacedVideoStream* _stream = nullptr;  // owned by CSource
};
