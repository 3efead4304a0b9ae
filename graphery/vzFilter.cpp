/*
 * Implements the pin and connection queries of the filter wrapper over one shared walker,
 * forEachPin. It counts or picks the pins of one direction by their index among that direction
 * only. The connection helpers fetch a pin through _getPin, ask it for its peer and release every
 * reference they took before returning.
 */
#include "vzFilter.h"

#include "src/com_helpers.h"

using graphery::safeRelease;

namespace {

// Walks the filter's pins of one direction; `visit` gets each with its index
// among them and answers true to keep the pin (which then is not released).
template <typename Visit>
void forEachPin(IBaseFilter* filter, bool input, Visit visit) {
  if (!filter) return;
  IEnumPins* pins = nullptr;
  if (FAILED(filter->EnumPins(&pins)) || !pins) return;
  pins->Reset();
  const PIN_DIRECTION wanted = input ? PINDIR_INPUT : PINDIR_OUTPUT;
  unsigned index = 0;
  IPin* pin = nullptr;
  while (pins->Next(1, &pin, nullptr) == S_OK && pin) {
    PIN_DIRECTION direction;
    // A pin that cannot tell its direction ends the walk, so later pins are neither counted nor
    // offered.
    if (FAILED(pin->QueryDirection(&direction))) {
      pin->Release();
      break;
    }
    if (direction == wanted) {
      // Indexes count only pins of the wanted direction: on a filter with pins in, out, in, the
      // second input has index 1. A true answer leaves the pin unreleased for the visitor to keep.
      if (visit(pin, index++)) break;
    }
    pin->Release();
    pin = nullptr;
  }
  pins->Release();
}

}  // namespace

vzFilter::vzFilter(const koString& name) : _name(name) {}

vzFilter::vzFilter(IBaseFilter* filter) : _name("-"), _filter(filter) {}

vzFilter::~vzFilter() { releaseFilter(); }

void vzFilter::releaseFilter() { safeRelease(_filter); }

unsigned vzFilter::_getNumPins(bool input) const {
  unsigned count = 0;
  forEachPin(_filter, input, [&](IPin*, unsigned) {
    ++count;
    return false;
  });
  return count;
}

IPin* vzFilter::_getPin(bool input, unsigned i) const {
  IPin* found = nullptr;
  forEachPin(_filter, input, [&](IPin* pin, unsigned index) {
    if (index != i) return false;
    found = pin;
    return true;
  });
  return found;
}

koObjectPtr<vzFilter> vzFilter::_getConnectedFilter(bool input, unsigned i) const {
  IPin* pin = _getPin(input, i);
  if (!pin) return {};
  IBaseFilter* other = nullptr;
  IPin* peer = nullptr;
  if (pin->ConnectedTo(&peer) == S_OK && peer) {
    PIN_INFO info{};
    // The filter reference from QueryPinInfo passes to the new wrapper, which releases it when
    // destroyed.
    if (SUCCEEDED(peer->QueryPinInfo(&info))) other = info.pFilter;
    peer->Release();
  }
  pin->Release();
  if (!other) return {};
  return koObjectPtr<vzFilter>(new vzFilter(other));
}

bool vzFilter::_isConnected(bool input, unsigned i) const {
  IPin* pin = _getPin(input, i);
  if (!pin) return false;
  IPin* peer = nullptr;
  const HRESULT hr = pin->ConnectedTo(&peer);
  if (peer) peer->Release();
  pin->Release();
  // Only S_OK counts as connected; an unconnected pin answers with a failure code and no peer.
  return hr == S_OK;
}

koObjectPtr<vzFilter> vzFilter::getUpStreamFilter(unsigned i) const { return _getConnectedFilter(true, i); }
koObjectPtr<vzFilter> vzFilter::getDownStreamFilter(unsigned i) const { return _getConnectedFilter(false, i); }
bool vzFilter::isInputConnected(unsigned i) const { return _isConnected(true, i); }
bool vzFilter::isOutputConnected(unsigned i) const { return _isConnected(false, i); }
