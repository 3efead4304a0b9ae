// An input pin that hands end of stream, flushes and new segments on to
// every connected output pin of its filter (the tees and the DV splitter).
// The filter's own Receive does the rest.
#pragma once

#include <vector>

#include "base_input_pin.h"
#include "base_output_pin.h"

namespace platform::sysfilters {

class CFanOutInputPin : public CBaseInputPin {
 public:
  using CBaseInputPin::CBaseInputPin;

  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

 protected:
  // The filter's output pins that are connected.
  virtual std::vector<CBaseOutputPin*> ConnectedOutputs() = 0;
};

}  // namespace platform::sysfilters
