// CDrawFrameFilter: draws a rectangle or oval outline into every RGB24
// frame, in place, at a configured place or at the presenter's pointer read
// from a pointer stream on a third pin: there it marks the focus region,
// kept inside the picture (video_filter_support.h).
//
// Pins: 0 "Input" (id "In"), 1 "Output" (id "Out"), 2 "PointerIn".
//
// Threading: see CDrawFilter; the pointer stream's thread parses each
// pointer sample into _pointer under _lock.
#pragma once

#include "CDrawFilter.h"
#include "frame_outline.h"
#include "IvzDrawFrame.h"
#include "CPointerInputPin.h"
#include "video_filter_support.h"

class CDrawFrameFilter : public CDrawFilter, public IvzDrawFrame, public PointerPinOwner {
 public:
  static constexpr int kSavedFieldsSize = 29;
  static constexpr unsigned kMaxThickness = 5;

  CDrawFrameFilter();
  ~CDrawFrameFilter() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  int GetPinCount() override { return 3; }
  CBasePin* GetPin(int n) override;
  HRESULT Stop() override;

  CCritSec* PointerReceiveLock() override { return &m_csReceive; }
  HRESULT ReceivePointerSample(IMediaSample* sample, CPointerInputPin* pin) override;

  // IvzDrawFrame
  HRESULT getFrameOn(bool* on) override { return getOn(on); }
  HRESULT setFrameOn(bool on) override { return setOn(on); }
  HRESULT getFrameType(int* type) override;
  HRESULT setFrameType(int type) override;
  HRESULT getPointerInDisable(bool* disable) override;
  HRESULT setPointerInDisable(bool disable) override;
  HRESULT getPosition(int* x, int* y) override;
  HRESULT setPosition(int x, int y) override;
  HRESULT getSize(unsigned* width, unsigned* height) override;
  HRESULT setSize(unsigned width, unsigned height) override;
  HRESULT getColor(BYTE* red, BYTE* green, BYTE* blue) override;
  HRESULT setColor(BYTE red, BYTE green, BYTE blue) override;
  HRESULT getThickness(unsigned* thickness) override;
  HRESULT setThickness(unsigned thickness) override;

 protected:
  void draw(std::uint8_t* frame, std::size_t length, int width, int height, std::size_t stride) override;
  // on, type, pointer disable, x, y, width, height, colour (b, g, r), thickness.
  HRESULT WriteToStream(IStream* stream) override;
  HRESULT ReadFromStream(IStream* stream) override;
  int SizeMax() override { return kSavedFieldsSize; }

 private:
  CPointerInputPin* _pointerPin = nullptr;  // owned; made with the other pins
  // Guarded by _lock:
  int _frameType = 0;
  bool _pointerInDisable = false;
  int _x = 0, _y = 0;
  unsigned _width = 100, _height = 100;
  inkset::FrameColour _colour;
  unsigned _thickness = 1;
  video_filter::FocusPointer _pointer;
};
