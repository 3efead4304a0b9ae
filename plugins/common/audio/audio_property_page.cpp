/*
 * Answers the property frame's calls for the audio plug-ins' pages and hands the real work to the
 * subclass's connect, disconnect, createContent, apply and deactivate. It holds the page site so
 * that changes in the dirty flag reach the frame.
 */
#include "audio_property_page.h"

#include <cstring>

#include "runtime.h"

AudioPropertyPage::AudioPropertyPage(std::u16string title, SIZE size) : _title(std::move(title)), _size(size) {}

HRESULT AudioPropertyPage::SetPageSite(IPropertyPageSite* site) {
  _site = platform::com::ComPtr<IPropertyPageSite>(site);
  return S_OK;
}

HRESULT AudioPropertyPage::Activate(HWND, const RECT*, BOOL) { return E_NOTIMPL; }

HRESULT AudioPropertyPage::Deactivate() {
  deactivate();
  return S_OK;
}

HRESULT AudioPropertyPage::GetPageInfo(PROPPAGEINFO* info) {
  if (info == nullptr) return E_POINTER;
  // Counts the terminating null, so the copied title ends properly; the frame owns the
  // CoTaskMemAlloc block afterwards.
  const size_t bytes = (_title.size() + 1) * sizeof(WCHAR);
  auto* title = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
  if (title == nullptr) return E_OUTOFMEMORY;
  std::memcpy(title, _title.c_str(), bytes);
  *info = PROPPAGEINFO{sizeof(PROPPAGEINFO), title, _size, nullptr, nullptr, 0};
  return S_OK;
}

HRESULT AudioPropertyPage::SetObjects(ULONG count, IUnknown** objects) {
  // A count of zero is the frame letting go of the filter; otherwise only the first object is
  // connected.
  if (count == 0) return disconnect();
  if (objects == nullptr || objects[0] == nullptr) return E_POINTER;
  return connect(objects[0]);
}

HRESULT AudioPropertyPage::Show(UINT) { return S_OK; }

HRESULT AudioPropertyPage::Move(const RECT*) { return S_OK; }

// S_OK means dirty and S_FALSE clean, as IPropertyPage expects.
HRESULT AudioPropertyPage::IsPageDirty() { return _dirty ? S_OK : S_FALSE; }

HRESULT AudioPropertyPage::Apply() {
  const HRESULT hr = apply();
  // Only a successful apply marks the page clean and tells the site; a failure keeps the edits
  // pending.
  if (SUCCEEDED(hr)) setDirty(false);
  return hr;
}

QWidget* AudioPropertyPage::CreateWidget(QWidget* parent) { return createContent(parent); }

void AudioPropertyPage::setDirty(bool dirty) {
  _dirty = dirty;
  if (_site) _site->OnStatusChange(dirty ? PROPPAGESTATUS_DIRTY : PROPPAGESTATUS_CLEAN);
}
