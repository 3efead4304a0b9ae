/*
 * Wraps an adopted capture device and works out once, at construction, which output pins carry the
 * capture and preview categories and which device interfaces the filter answers to. Allocator
 * properties go through the chosen pin's buffer negotiation interface. Every pin taken from
 * getOutputPin here is released after use.
 */
#include "vzCaptureFilter.h"

#include "src/com_helpers.h"

namespace {

// True only when the query succeeds with a non-null pointer. That reference is released at once,
// so only the presence is kept.
bool answers(IUnknown* object, const IID& iid) {
  void* answer = nullptr;
  if (FAILED(object->QueryInterface(iid, &answer)) || !answer) return false;
  static_cast<IUnknown*>(answer)->Release();
  return true;
}

// Takes over a non-null pin reference and releases it. Returns the negotiation interface with its
// own reference, or null, and the caller must release it.
IAMBufferNegotiation* negotiationOf(IPin* pin) {
  if (!pin) return nullptr;
  void* answer = nullptr;
  if (FAILED(pin->QueryInterface(IID_IAMBufferNegotiation, &answer))) answer = nullptr;
  pin->Release();
  return static_cast<IAMBufferNegotiation*>(answer);
}

}  // namespace

vzCaptureFilter::vzCaptureFilter(IBaseFilter* filter, const koString& friendlyName)
    : vzSourceFilter(filter, friendlyName) {
  _capturePinIndex = _getCategoryPinIndex(true);
  _previewPinIndex = _getCategoryPinIndex(false);
  if (!filter) return;
  _analogVideo = answers(filter, IID_IAMAnalogVideoDecoder);
  // A DV camcorder is recognised only when the external device, transport and timecode reader
  // interfaces are all present.
  _digitalVideo =
      answers(filter, IID_IAMExtDevice) && answers(filter, IID_IAMExtTransport) && answers(filter, IID_IAMTimecodeReader);
}

int vzCaptureFilter::_getCategoryPinIndex(bool capture) const {
  const GUID& wanted = capture ? PIN_CATEGORY_CAPTURE : PIN_CATEGORY_PREVIEW;
  // Walks output pins 0, 1, 2 and so on until getOutputPin gives null, and returns the first pin
  // whose category matches. For example, preview on pin 0 and capture on pin 1 give 1 for capture
  // and 0 for preview; no match gives -1.
  for (unsigned i = 0;; ++i) {
    IPin* pin = getOutputPin(i);
    if (!pin) return -1;
    bool match = false;
    IKsPropertySet* properties = nullptr;
    if (SUCCEEDED(pin->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&properties))) && properties) {
      GUID category{};
      DWORD returned = 0;
      // A pin without the property set, or whose Get fails, counts as no match.
      if (SUCCEEDED(properties->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category, sizeof category,
                                    &returned)))
        match = category == wanted;
      properties->Release();
    }
    pin->Release();
    if (match) return static_cast<int>(i);
  }
}

void vzCaptureFilter::setAllocatorProperties(unsigned outputPin, long buffers, long bufferSize, long alignment,
                                             long prefix) {
  IAMBufferNegotiation* negotiation = negotiationOf(getOutputPin(outputPin));
  if (!negotiation) return;
  // The four values go over as buffer count, buffer size, alignment and prefix. The result of the
  // suggestion is not passed back to the caller.
  const ALLOCATOR_PROPERTIES props{static_cast<LONG>(buffers), static_cast<LONG>(bufferSize),
                                   static_cast<LONG>(alignment), static_cast<LONG>(prefix)};
  negotiation->SuggestAllocatorProperties(&props);
  negotiation->Release();
}

void vzCaptureFilter::getAllocatorProperties(unsigned outputPin, long& buffers, long& bufferSize, long& alignment,
                                             long& prefix) const {
  IAMBufferNegotiation* negotiation = negotiationOf(getOutputPin(outputPin));
  if (!negotiation) return;
  ALLOCATOR_PROPERTIES props{};
  // The outputs are written only on success, so callers should set their own defaults beforehand.
  if (SUCCEEDED(negotiation->GetAllocatorProperties(&props))) {
    buffers = props.cBuffers;
    bufferSize = props.cbBuffer;
    alignment = props.cbAlign;
    prefix = props.cbPrefix;
  }
  negotiation->Release();
}
