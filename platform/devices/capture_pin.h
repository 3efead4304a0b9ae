// The output pin of a capture filter: a streaming pin that answers its
// pin category (PIN_CATEGORY_CAPTURE) through IKsPropertySet.
#pragma once

#include "pin_category.h"
#include "source_stream.h"

namespace platform::devices {

class CCapturePin : public CSourceStream, public IKsPropertySet {
 public:
  CCapturePin(HRESULT* phr, CSource* filter) : CSourceStream("capture pin", phr, filter, u"Capture") {}
  // The worker calls the derived pin's hooks: end it before they go.
  ~CCapturePin() override {
    if (ThreadExists()) {
      StopWorker();
      Exit();
    }
    Close();
  }

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IKsPropertySet) return GetInterface(static_cast<IKsPropertySet*>(this), ppv);
    return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
  }

  HRESULT Set(REFGUID, DWORD, void*, DWORD, void*, DWORD) override { return E_NOTIMPL; }
  HRESULT Get(REFGUID set, DWORD id, void*, DWORD, void* data, DWORD length, DWORD* returned) override {
    return getPinCategory(PIN_CATEGORY_CAPTURE, set, id, data, length, returned);
  }
  HRESULT QuerySupported(REFGUID set, DWORD id, DWORD* support) override {
    return queryPinCategorySupport(set, id, support);
  }

 protected:
  // True when the worker was told to stop (a pause keeps capturing).
  bool stopRequested() {
    DWORD command = 0;
    return CheckRequest(&command) && (command == CMD_STOP || command == CMD_EXIT);
  }
};

}  // namespace platform::devices
