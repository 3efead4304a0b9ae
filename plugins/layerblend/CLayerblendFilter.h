// The two-input video overlay mixer: a base video with an added video laid
// over it at the pointer (or a configured place) through a mask. Frames are
// made by the N-input framework's worker at the configured rate, so the
// picture keeps running when either input stalls; without a base video the
// output is plain blue.
//
// Pins: 0 "Input 0" (base), 1 "Input 1" (added), 2 "Output", 3 "Pointer Input".
// Both inputs carry the same pixel format (RGB555, RGB565 or RGB24); the
// output carries input 0's format and size.
//
// Threading: inputs' streaming threads (Transform), the pointer stream's
// thread (ReceivePointerSample), the worker (FillOutput and the blend), the
// interface's callers. Lock order: receive lock, frame lock, _settingsLock,
// the framework's settings lock. _settingsLock guards the settings, the mask
// set, the current mask, the pointer record and the frame copies.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "IvzLayerblend.h"
#include "overlay_blend.h"
#include "OverlayMaskSet.h"
#include "persist_stream_base.h"
#include "CPointerInputPin.h"
#include "video_filter_support.h"
#include "property_page.h"
#include "CTransformNFilter.h"

class CLayerblendFilter : public CTransformNFilter,
                          public IvzLayerblend,
                          public platform::com::PersistStreamBase,
                          public ISpecifyPropertyPages,
                          public PointerPinOwner {
 public:
  static constexpr int kSavedFieldsSize = 38;
  static constexpr std::uint32_t kAbsentAfterMs = 5000;

  CLayerblendFilter();
  ~CLayerblendFilter() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // Pins.
  int GetPinCount() override { return 4; }
  CBasePin* GetPin(int n) override;
  HRESULT FindPin(LPCWSTR id, IPin** pin) override;
  HRESULT Stop() override;

  // Framework hooks.
  HRESULT CheckInputType(int index, const CMediaType* mt) override;
  HRESULT CheckTransform(const CMediaType* mt) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* mt, int index) override;
  HRESULT Transform(int index, IMediaSample* in, IMediaSample* out) override;
  HRESULT FillOutput(IMediaSample* out) override;
  // The frames kept for a connection go with it: a mixer left out of the
  // graph (another focus display) holds no picture.
  HRESULT BreakConnect(PIN_DIRECTION direction, int index) override;
  // Bytes of the frames and masks kept now.
  std::size_t heldFrameBytes();

  // Pointer pin.
  CCritSec* PointerReceiveLock() override { return &m_csReceive; }
  HRESULT ReceivePointerSample(IMediaSample* sample, CPointerInputPin* pin) override;

  // IvzLayerblend
  HRESULT getTimestampSource(int* source) override;
  HRESULT setTimestampSource(int source) override;
  HRESULT getTimestampZero(bool* zero) override;
  HRESULT setTimestampZero(bool zero) override;
  HRESULT getTimestampOffset(int* offset) override;
  HRESULT setTimestampOffset(int offset) override;
  HRESULT getFrameRate(int* rate) override;
  HRESULT setFrameRate(int rate) override;
  HRESULT getMask(int* mask) override;
  HRESULT setMask(int mask) override;
  HRESULT getBlending(int* blending) override;
  HRESULT setBlending(int blending) override;
  HRESULT getPosition(int* x, int* y) override;
  HRESULT setPosition(int x, int y) override;
  HRESULT getPointerInDisable(bool* disable) override;
  HRESULT setPointerInDisable(bool disable) override;
  HRESULT getGridSize(int* x, int* y) override;
  HRESULT setGridSize(int x, int y) override;

  // IPersist / IPersistStream
  HRESULT GetClassID(CLSID* clsid) override;
  // ISpecifyPropertyPages
  HRESULT GetPages(CAUUID* pages) override;

 protected:
  HRESULT WriteToStream(IStream* stream) override;
  HRESULT ReadFromStream(IStream* stream) override;
  int SizeMax() override { return kSavedFieldsSize; }
  DWORD GetSoftwareVersion() override { return 1; }

 private:
  // With _settingsLock held.
  void reselectMask();
  void paintBlankFrame(std::size_t size);
  bool addedFrameFormat(layerblend::PixelFormat* format, int* width, int* height, DWORD* imageSize);
  void blendAdded(BYTE* out, std::size_t length);
  void reconnectOutput();

  std::mutex _settingsLock;
  CPointerInputPin* _pointerPin = nullptr;  // owned; made by the first GetPin
  int _timestampSource = TimestampSourceBase;
  int _mask = MaskTypeRectangle;
  int _blending = BlendingTypeSimple;
  int _x = 0, _y = 0;
  bool _pointerInDisable = false;
  int _gridX = 6, _gridY = 6;
  std::vector<BYTE> _blankFrame;  // one output frame of blue
  std::unique_ptr<layerblend::OverlayMaskSet> _maskSet;
  std::span<const std::int32_t> _currentMask;  // runs of _maskSet, or empty
  video_filter::FocusPointer _pointer;
  bool _baseGap = false, _addedGap = false;  // the latest sample came after a gap, or was the first
  std::uint32_t _baseArrival = 0, _addedArrival = 0;  // tick ms of the latest sample
  std::vector<BYTE> _baseFrame;   // the latest base frame; the next output starts from it
  std::vector<BYTE> _addedFrame;  // the latest added frame (grows only)
  std::size_t _addedLength = 0;
};
