// The plumbing shared by the property pages of the video filters: a page
// edits one filter through its custom interface I, applies every change at
// once (so the picture follows while the user types) and keeps a saved copy
// of the values, written back when the page is closed without Apply.
//
// A page derives, supplies Values with
//   static void read(I*, Values&)        every value from the filter,
//   static void write(I*, const Values&) every value back, in setter order,
// and builds its widget in CreateWidget, calling changed() after each setter.
//
// Threading: the frame's (GUI) thread only.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include "com_object.h"
#include "com_ptr.h"
#include "property_frame.h"
#include "runtime.h"

template <class I, class Values>
class FilterPropertyPage : public platform::com::ComObject<IPropertyPage, IQtPropertyPage> {
 public:
  HRESULT SetPageSite(IPropertyPageSite* site) override {
    _site = platform::com::ComPtr<IPropertyPageSite>(site);
    return S_OK;
  }
  // Connects (reads both copies) or, with no object, writes the saved copy
  // back and disconnects.
  HRESULT SetObjects(ULONG count, IUnknown** objects) override {
    if (count == 0) {
      if (!_filter) return E_UNEXPECTED;
      Values::write(_filter.get(), _saved);
      _filter.reset();
      return S_OK;
    }
    if (objects == nullptr || objects[0] == nullptr) return E_POINTER;
    platform::com::ComPtr<I> filter;
    if (FAILED(objects[0]->QueryInterface(I::iid, filter.putVoid())) || !filter) return E_NOINTERFACE;
    _filter = filter;
    Values::read(_filter.get(), _shown);
    _saved = _shown;
    return S_OK;
  }
  HRESULT Activate(HWND, const RECT*, BOOL) override { return S_OK; }
  HRESULT Deactivate() override {
    if (_filter) Values::read(_filter.get(), _shown);
    return S_OK;
  }
  HRESULT GetPageInfo(PROPPAGEINFO* info) override {
    if (info == nullptr) return E_POINTER;
    static const std::u16string title = u"設定";
    const std::size_t bytes = (title.size() + 1) * sizeof(WCHAR);
    *info = PROPPAGEINFO{};
    info->cb = sizeof(PROPPAGEINFO);
    info->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (info->pszTitle == nullptr) return E_OUTOFMEMORY;
    std::memcpy(info->pszTitle, title.c_str(), bytes);
    info->size = pageSize();
    return S_OK;
  }
  HRESULT Show(UINT) override { return S_OK; }
  HRESULT Move(const RECT*) override { return S_OK; }
  HRESULT IsPageDirty() override { return _dirty ? S_OK : S_FALSE; }
  HRESULT Apply() override {
    if (_filter) Values::read(_filter.get(), _saved);
    _dirty = false;
    return S_OK;
  }

 protected:
  virtual SIZE pageSize() const = 0;
  // After a setter: the page is dirty and its site told so.
  void changed() {
    _dirty = true;
    if (_site) _site->OnStatusChange(PROPPAGESTATUS_DIRTY);
  }
  // An edit's number as the page reads it: at most 256 characters through
  // atoi, so an empty or non-numeric field counts as 0.
  static int editNumber(const std::string& text) { return std::atoi(text.substr(0, 256).c_str()); }

  platform::com::ComPtr<I> _filter;  // null while not connected
  Values _shown{};
  Values _saved{};

 private:
  platform::com::ComPtr<IPropertyPageSite> _site;
  bool _dirty = false;
};
