// CLoudplotInputPin: the input of one pair of the volume graph. Measures each
// sample with the pair's meter and hands the same sample to the pair's
// output. Besides the filter's references it counts its own (one held by the
// filter), so that the filter sees when a disconnected input is let go.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "base_input_pin.h"

class CLoudplotFilter;
struct LoudplotPair;

class CLoudplotInputPin : public CBaseInputPin {
 public:
  CLoudplotInputPin(CLoudplotFilter* filter, std::shared_ptr<LoudplotPair> pair, const std::u16string& name,
                    HRESULT* phr);

  ULONG NonDelegatingAddRef() override;
  ULONG NonDelegatingRelease() override;

  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT SetMediaType(const CMediaType* mt) override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  // The decimal pair index.
  std::u16string Id() const override;

  // References besides the filter's own.
  ULONG ownCount() const { return _ownCount; }

 private:
  // The pair index, -1 once the pair is removed.
  int index() const;

  CLoudplotFilter* _owner;
  std::shared_ptr<LoudplotPair> _pair;
  std::atomic<ULONG> _ownCount{1};  // the filter's reference included
};
