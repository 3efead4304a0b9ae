// The non-linear zoom: a large input frame becomes a smaller output frame in
// which the region at the pointer (or a configured place) keeps its full
// resolution and the rest is squeezed around it (bulgelens_zoom.h). An input
// narrower or lower than the output is enlarged that way first.
//
// Pins: 0 "XForm In" (id "In", RGB24), 1 "XForm Out" (id "Out", the size of
// the output size code), 2 "PointerIn".
//
// Threading: the input's streaming thread (Transform), the pointer stream's
// thread (ReceivePointerSample), the interface's callers and the graph's
// thread (connection). _settingsLock guards the settings, the oval table and
// the pointer record; the zoom holds it for the whole frame. Lock order: the
// base's filter-state or receive lock, _settingsLock, the map cache's own.
// A geometry that holds from frame to frame gets its mapping computed once,
// by the map cache's own thread, and its frames are then a gather
// (bulgelens_zoom_cache.h).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "bulgelens_zoom.h"
#include "bulgelens_zoom_cache.h"
#include "IvzBulgelens.h"
#include "persist_stream_base.h"
#include "CPointerInputPin.h"
#include "video_filter_support.h"
#include "property_page.h"
#include "transform_filter.h"

class CBulgelensFilter : public CTransformFilter,
                         public IvzBulgelens,
                         public platform::com::PersistStreamBase,
                         public ISpecifyPropertyPages,
                         public PointerPinOwner {
 public:
  static constexpr int kSavedFieldsSize = 25;
  static constexpr int kSizeCodes = 16;

  CBulgelensFilter();
  ~CBulgelensFilter() override;

  // The output frame size of a size code; false (and 0 x 0) outside 0..15.
  static bool outputSize(int code, int* width, int* height);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  int GetPinCount() override { return 3; }
  CBasePin* GetPin(int n) override;
  HRESULT Stop() override;

  HRESULT CheckInputType(const CMediaType* in) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* mt) override;
  HRESULT BreakConnect(PIN_DIRECTION direction) override;
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override;

  CCritSec* PointerReceiveLock() override { return &m_csReceive; }
  // Whether frame-sized working memory is kept (for tests).
  bool holdsWorkingMemory() const;
  // Oval tables the streaming thread had to build itself (none while the
  // setters prepare them).
  unsigned ovalBuildsOnStream() const { return _ovalBuildsOnStream; }
  HRESULT ReceivePointerSample(IMediaSample* sample, CPointerInputPin* pin) override;

  // IvzBulgelens
  HRESULT getOutputVideoResolution(int* code) override;
  HRESULT setOutputVideoResolution(int code) override;
  HRESULT getMask(int* mask) override;
  HRESULT setMask(int mask) override;
  HRESULT getPosition(int* x, int* y) override;
  HRESULT setPosition(int x, int y) override;
  HRESULT getMaskSize(int* width, int* height) override;
  HRESULT setMaskSize(int width, int height) override;
  HRESULT getPointerInDisable(bool* disable) override;
  HRESULT setPointerInDisable(bool disable) override;

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT GetPages(CAUUID* pages) override;

 protected:
  HRESULT WriteToStream(IStream* stream) override;
  HRESULT ReadFromStream(IStream* stream) override;
  int SizeMax() override { return kSavedFieldsSize; }
  DWORD GetSoftwareVersion() override { return 1; }

 private:
  // With _settingsLock held: keeps the mask below a connected frame's size.
  void clampMaskTo(const AM_MEDIA_TYPE& mt);
  // Builds the oval table for the current mask and frames on the calling
  // thread, outside the settings lock, so the stream finds it ready.
  void prepareOval();
  void reconnectOutput();
  static HRESULT copySampleMarks(IMediaSample* in, IMediaSample* out);

  mutable std::mutex _settingsLock;
  CPointerInputPin* _pointerPin = nullptr;  // owned; made by the first GetPin
  int _outputCode = 0;
  int _mask = 0;
  int _x = 0, _y = 0;
  int _maskWidth = 128, _maskHeight = 96;
  bool _pointerInDisable = false;
  bool _ovalRebuild = true;  // the oval table no longer matches the mask
  // Shared with a map build under way; a rebuild then makes a new table.
  std::shared_ptr<bulgelens::OvalTable> _oval = std::make_shared<bulgelens::OvalTable>();
  bulgelens::ZoomMapCache _maps;           // the mapping of a steady geometry
  bulgelens::ZoomGeometry _lastGeometry;  // the previous frame's
  std::vector<std::uint8_t> _enlarged;     // a small input, enlarged to the output (workingSize)
  std::vector<std::uint8_t> _packed;       // an input with padded rows, packed
  std::atomic<unsigned> _ovalBuildsOnStream{0};
  video_filter::FocusPointer _pointer;
};
