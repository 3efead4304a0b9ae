// CReshaperFilter: the format transformer. Takes RGB8, RGB555, RGB565 or
// RGB24 frames (optionally only one size and one colour format) and
// delivers the same colour format at the chosen size, by nearest neighbour.
//
// Pins: 0 "XForm In" (id "In"), 1 "XForm Out" (id "Out").
//
// Threading: Transform on the upstream streaming thread; IvzReshaper from
// any thread; connection on the graph's thread. _lock guards the three
// settings and serialises Transform; it is taken after the base classes'
// locks and nothing is locked under it. Reconnections are asked for without
// it (the graph calls back into the filter, possibly on another thread).
#pragma once

#include <mutex>

#include "IvzReshaper.h"
#include "persist_stream_base.h"
#include "property_page.h"
#include "reshaper_scale.h"
#include "transform_filter.h"

class CReshaperFilter : public CTransformFilter,
                        public IvzReshaper,
                        public IvzReshaperFrameSize,
                        public platform::com::PersistStreamBase,
                        public ISpecifyPropertyPages {
 public:
  static constexpr int kSavedFieldsSize = 12;

  CReshaperFilter();

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckInputType(const CMediaType* in) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* mt) override;
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override;

  // IvzReshaper
  HRESULT getInputVideoResolution(int* code) override;
  HRESULT setInputVideoResolution(int code) override;
  HRESULT resetInputVideoResolution() override;
  HRESULT getInputVideoColor(int* code) override;
  HRESULT setInputVideoColor(int code) override;
  HRESULT resetInputVideoColor() override;
  HRESULT getOutputVideoResolution(int* code) override;
  HRESULT setOutputVideoResolution(int code) override;
  HRESULT resetOutputVideoResolution() override;
  HRESULT getActualInputVideoResolution(int* code) override;
  HRESULT getActualInputVideoColor(int* code) override;
  HRESULT getActualOutputVideoResolution(int* code) override;

  // IvzReshaperFrameSize
  HRESULT setOutputVideoSize(int width, int height) override;
  HRESULT getOutputVideoSize(int* width, int* height) override;
  HRESULT getActualOutputVideoSize(int* width, int* height) override;

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT GetPages(CAUUID* pages) override;

 protected:
  // Input resolution, output resolution, input colour: three i32.
  HRESULT WriteToStream(IStream* stream) override;
  HRESULT ReadFromStream(IStream* stream) override;
  int SizeMax() override { return kSavedFieldsSize; }
  DWORD GetSoftwareVersion() override { return 1; }

 private:
  // Stores `value` in `field` under the lock; true (and dirty) on a change.
  bool store(int& field, int value);
  void reconnect(CBasePin* pin);
  int actualInputResolution();
  // The output frame size the settings give now; 0 x 0 when none is known. Under _lock.
  reshaper::FrameSize outputSize();

  std::mutex _lock;
  int _inputResolution = 16;  // guarded by _lock
  int _inputColour = 4;       // guarded by _lock
  int _outputResolution = 0;  // guarded by _lock
  reshaper::FrameSize _outputSize;  // guarded by _lock; 0 x 0: the code's
};
