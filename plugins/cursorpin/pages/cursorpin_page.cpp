/*
 * Implements the page plumbing the three pages share. SetObjects connects to the filter and has
 * the subclass read its copy, CreateWidget makes a fresh context object before the subclass builds
 * controls on it, setDirty tells the site, and Apply has the subclass write the copy back.
 */
#include "cursorpin_page.h"

#include <QObject>
#include <QWidget>

#include <cstring>

#include "runtime.h"

CursorpinPage::CursorpinPage(std::u16string title) : _title(std::move(title)) {}

CursorpinPage::~CursorpinPage() = default;

HRESULT CursorpinPage::SetPageSite(IPropertyPageSite* site) {
  _site = platform::com::ComPtr<IPropertyPageSite>(site);
  return S_OK;
}

HRESULT CursorpinPage::Activate(HWND, const RECT*, BOOL) { return E_NOTIMPL; }

HRESULT CursorpinPage::Deactivate() {
  _context.reset();  // the controls no longer reach this page
  return S_OK;
}

HRESULT CursorpinPage::GetPageInfo(PROPPAGEINFO* info) {
  if (info == nullptr) return E_POINTER;
  // Counts the terminator so the copied title is zero-ended.
  const std::size_t bytes = (_title.size() + 1) * sizeof(WCHAR);
  // The title is allocated with CoTaskMemAlloc because the caller of GetPageInfo frees it with
  // CoTaskMemFree.
  auto* title = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
  if (title == nullptr) return E_OUTOFMEMORY;
  std::memcpy(title, _title.c_str(), bytes);
  *info = PROPPAGEINFO{};
  info->cb = sizeof(PROPPAGEINFO);
  info->pszTitle = title;
  info->size = {440, 380};
  return S_OK;
}

HRESULT CursorpinPage::SetObjects(ULONG count, IUnknown** objects) {
  if (count == 0) {
    // Disconnecting a page that is not connected is an error, so a second disconnect fails.
    if (!_filter) return E_UNEXPECTED;
    _filter.reset();
    return S_OK;
  }
  if (objects == nullptr || objects[0] == nullptr) return E_POINTER;
  platform::com::ComPtr<IvzCursorpin> filter;
  // On failure the earlier connection, if any, is kept.
  const HRESULT hr = objects[0]->QueryInterface(IID_IvzCursorpin, filter.putVoid());
  if (FAILED(hr)) return hr;
  _filter = filter;
  // Every connect rereads the settings, replacing the page's copy and any unapplied edits.
  readSettings(_filter.get());
  return S_OK;
}

HRESULT CursorpinPage::Show(UINT) { return S_OK; }

HRESULT CursorpinPage::Move(const RECT*) { return S_OK; }

HRESULT CursorpinPage::Apply() {
  if (!_filter) return E_UNEXPECTED;
  writeSettings(_filter.get());
  _dirty = false;
  return S_OK;
}

QWidget* CursorpinPage::CreateWidget(QWidget* parent) {
  // Replacing the context deletes the previous one, which ends the connections of any earlier
  // widget.
  _context = std::make_unique<QObject>();
  return buildWidget(parent);
}

void CursorpinPage::setDirty() {
  _dirty = true;
  // Without a site only the mark changes.
  if (_site) _site->OnStatusChange(PROPPAGESTATUS_DIRTY);
}
