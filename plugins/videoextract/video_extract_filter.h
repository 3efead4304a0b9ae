// The video extract filter: cuts the focus region out of RGB24 video
// (extract_region.h), at the size of its output resolution code; its
// top-left corner at the pointer, moved inside the picture, where the
// sender's focus frame marks it (video_filter_support.h). While the pointer
// is off the picture the region stays at its last place.
//
// Pins: 0 "XForm In" (id "In", RGB24 video), 1 "XForm Out" (id "Out"),
// 2 "PointerIn" (the pointer stream): by direction, input 0 video, input 1
// pointer, output 0. Without a connected pointer input, and until the
// pointer was over the picture, the region is centred in the frame.
//
// Threads: the video input's streaming thread (Transform), the pointer
// stream's thread (ReceivePointerSample), the interface's callers and the
// graph's thread. _settingsLock guards the code and the pointer record; it
// is taken last, after the base's filter-state or receive lock, and nothing
// is locked under it.
#pragma once

#include <mutex>

#include "IvzVideoExtract.h"
#include "persist_stream_base.h"
#include "CPointerInputPin.h"
#include "video_filter_support.h"
#include "property_page.h"
#include "transform_filter.h"

class CVideoExtractFilter : public CTransformFilter,
                            public IvzVideoExtract,
                            public platform::com::PersistStreamBase,
                            public ISpecifyPropertyPages,
                            public PointerPinOwner {
 public:
  static constexpr int kSavedFieldsSize = 4;
  static constexpr int kDefaultResolution = 1;  // QCIF

  explicit CVideoExtractFilter(HRESULT* phr = nullptr);
  ~CVideoExtractFilter() override;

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
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override;

  CCritSec* PointerReceiveLock() override { return &m_csReceive; }
  HRESULT ReceivePointerSample(IMediaSample* sample, CPointerInputPin* pin) override;

  // IvzVideoExtract
  HRESULT getOutputVideoResolution(int* code) override;
  HRESULT setOutputVideoResolution(int code) override;

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT GetPages(CAUUID* pages) override;

 protected:
  HRESULT WriteToStream(IStream* stream) override;
  HRESULT ReadFromStream(IStream* stream) override;
  int SizeMax() override { return kSavedFieldsSize; }
  DWORD GetSoftwareVersion() override { return 1; }

 private:
  // The output size for an input of inWidth x inHeight, under _settingsLock.
  void outputSize(int inWidth, int inHeight, int* width, int* height) const;
  void reconnectOutput();

  std::mutex _settingsLock;
  CPointerInputPin* _pointerPin = nullptr;  // owned; made by the first GetPin
  int _code = kDefaultResolution;
  video_filter::FocusPointer _pointer;
};
