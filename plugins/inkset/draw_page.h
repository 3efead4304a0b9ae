// The plumbing of the draw filters' property pages: unlike the pages that
// set the filter at once, these edit copies of the settings, which Apply
// writes to the filter; closing only lets the filter go. Each page has its
// own title.
//
// Threading: the frame's (GUI) thread only.
#pragma once

#include <cstring>
#include <string>

#include "filter_property_page.h"

template <class I, class Values>
class DrawPropertyPage : public FilterPropertyPage<I, Values> {
  using Base = FilterPropertyPage<I, Values>;

 public:
  explicit DrawPropertyPage(std::u16string title) : _title(std::move(title)) {}

  HRESULT SetObjects(ULONG count, IUnknown** objects) override {
    if (count != 0) return Base::SetObjects(count, objects);
    if (!this->_filter) return E_UNEXPECTED;
    this->_filter.reset();
    return S_OK;
  }
  // The edits stay on the page until Apply.
  HRESULT Deactivate() override { return S_OK; }
  HRESULT Apply() override {
    if (!this->_filter) return E_UNEXPECTED;
    Values::write(this->_filter.get(), this->_shown);
    return Base::Apply();
  }
  HRESULT GetPageInfo(PROPPAGEINFO* info) override {
    const HRESULT hr = Base::GetPageInfo(info);
    if (FAILED(hr)) return hr;
    CoTaskMemFree(info->pszTitle);
    const std::size_t bytes = (_title.size() + 1) * sizeof(WCHAR);
    info->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (info->pszTitle == nullptr) return E_OUTOFMEMORY;
    std::memcpy(info->pszTitle, _title.c_str(), bytes);
    return S_OK;
  }

 private:
  std::u16string _title;
};
