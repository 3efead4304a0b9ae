// CLoudplotOutputPin: the output of one pair of the volume graph. It carries
// exactly its input's type and delivers the input's own samples.
#pragma once

#include <memory>
#include <string>

#include "base_output_pin.h"

class CLoudplotFilter;
class CPosPassThru;
struct LoudplotPair;

class CLoudplotOutputPin : public CBaseOutputPin {
 public:
  CLoudplotOutputPin(CLoudplotFilter* filter, std::shared_ptr<LoudplotPair> pair, const std::u16string& name,
                     HRESULT* phr);
  ~CLoudplotOutputPin() override;

  DECLARE_IUNKNOWN
  // IMediaPosition and IMediaSeeking through a pass-through to the input.
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  // One buffer of one second of the input's audio.
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  // Quality messages end here.
  HRESULT Notify(IBaseFilter* self, Quality q) override;
  // The decimal (number of inputs + pair index).
  std::u16string Id() const override;

  // Breaks the connection at both ends, in any state (the pair goes).
  void breakConnection();

 private:
  CLoudplotFilter* _owner;
  std::shared_ptr<LoudplotPair> _pair;
  std::unique_ptr<CPosPassThru> _position;  // made on first request; guarded by the filter lock
};
