// The digital clock's custom interface and class ids. Every method answers
// S_OK (E_POINTER for a null out-parameter) and takes the filter's settings
// lock; a getter answers what its setter stored last.
#pragma once

#include "unknown.h"

inline constexpr CLSID CLSID_DigitalClock = platform::com::guid("{D1D9739E-1205-4771-BF1D-A5BA7E798D88}");
inline constexpr IID IID_IvzDigitalClock = platform::com::guid("{FEC6478F-F93E-432E-A4F9-B7C7D284B862}");
inline constexpr CLSID CLSID_DigitalClockProp = platform::com::guid("{EE577092-FEF8-487E-BD50-906AC5D54164}");

class IvzDigitalClock : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzDigitalClock;

  // Resolution code 0..15 of the frames; others (16 included) draw 320 x 240.
  // A change while connected asks the graph to reconnect the output.
  virtual HRESULT getOutputVideoResolution(int* code) = 0;
  virtual HRESULT setOutputVideoResolution(int code) = 0;
  // Frames per second; made at 1 to 60 (stored as given).
  virtual HRESULT getFrameRate(int* rate) = 0;
  virtual HRESULT setFrameRate(int rate) = 0;
  // Line height of the time in pixels; drawn at 4 to 1024. Header and footer
  // are drawn at half that height.
  virtual HRESULT getFontSize(int* size) = 0;
  virtual HRESULT setFontSize(int size) = 0;
  // Three bytes red, green, blue.
  virtual HRESULT getFontColor(unsigned char* rgb) = 0;
  virtual HRESULT setFontColor(const unsigned char* rgb) = 0;
  virtual HRESULT getBackgroundColor(unsigned char* rgb) = 0;
  virtual HRESULT setBackgroundColor(const unsigned char* rgb) = 0;
  // UTF-8 texts above and below the time; buffers of kTextBufferSize bytes,
  // longer texts are kept cut to 511 bytes. A null text counts as empty.
  virtual HRESULT getHeaderString(char* buffer) = 0;
  virtual HRESULT setHeaderString(const char* text) = 0;
  virtual HRESULT getFooterString(char* buffer) = 0;
  virtual HRESULT setFooterString(const char* text) = 0;

  static constexpr unsigned kTextBufferSize = 512;

 protected:
  ~IvzDigitalClock() = default;
};
