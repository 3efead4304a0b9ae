/*
 * Forwards each stream-control call from the input to every pin ConnectedOutputs lists. Begin
 * flush and new segment are recorded by the base pin first. End flush is forwarded before the base
 * pin ends it, and end of stream is only forwarded.
 */
#include "fan_out_input_pin.h"

namespace platform::sysfilters {

HRESULT CFanOutInputPin::EndOfStream() {
  for (CBaseOutputPin* out : ConnectedOutputs()) out->DeliverEndOfStream();
  return S_OK;
}

HRESULT CFanOutInputPin::BeginFlush() {
  CBaseInputPin::BeginFlush();
  for (CBaseOutputPin* out : ConnectedOutputs()) out->DeliverBeginFlush();
  return S_OK;
}

HRESULT CFanOutInputPin::EndFlush() {
  for (CBaseOutputPin* out : ConnectedOutputs()) out->DeliverEndFlush();
  return CBaseInputPin::EndFlush();
}

HRESULT CFanOutInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  CBasePin::NewSegment(start, stop, rate);
  for (CBaseOutputPin* out : ConnectedOutputs()) out->DeliverNewSegment(start, stop, rate);
  return S_OK;
}

}  // namespace platform::sysfilters
