/*
 * Implements a property page whose widget is created by the derived class and placed on screen
 * through a process-wide PropertyPageHost. That host is registered with setPropertyPageHost.
 * Page-site ownership, the bound object (SetObjects to OnConnect and OnDisconnect), activation
 * (CreateWidget, embed, OnActivate, then OnDeactivate and destroy) and the dirty state are tracked
 * in separate fields. Without a host, Activate fails while Show, Move and Deactivate skip the host
 * calls.
 */
#include "base_property_page.h"

#include <atomic>
#include <cstring>

#include "runtime.h"

namespace platform::mediabase {
namespace {
// The host pointer is not owned, so the registered host must outlive every page that uses it.
std::atomic<const PropertyPageHost*> gHost{nullptr};

// UTF-8 to UTF-16; malformed bytes become U+FFFD.
std::u16string toUtf16(const std::string& text) {
  std::u16string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    // The lead byte picks the length: 110xxxxx takes two bytes, 1110xxxx three and 11110xxx four.
    // A sequence cut off at the end consumes only its lead byte and yields U+FFFD.
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6 && i + 1 < text.size()) {
      // For example, bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9.
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      len = 2;
    } else if ((c >> 4) == 0xE && i + 2 < text.size()) {
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
      len = 3;
    } else if ((c >> 3) == 0x1E && i + 3 < text.size()) {
      cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
      len = 4;
    }
    i += len;
    // Code points above the BMP become a surrogate pair. For example, U+1F600 gives 0xF600 after
    // subtraction, then 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}
}  // namespace

void setPropertyPageHost(const PropertyPageHost* host) { gHost = host; }
const PropertyPageHost* propertyPageHost() { return gHost; }

}  // namespace platform::mediabase

using platform::mediabase::propertyPageHost;

CBasePropertyPage::CBasePropertyPage(const char* name, IUnknown*, std::string title, SIZE size)
    : CUnknown(name), m_title(std::move(title)), m_size(size) {}

CBasePropertyPage::~CBasePropertyPage() {
  if (m_widget != nullptr) {
    // The widget is destroyed only if a host is registered, but the pointer is cleared either way.
    if (const auto* host = propertyPageHost()) host->destroy(m_widget);
    m_widget = nullptr;
  }
  if (m_pPageSite != nullptr) m_pPageSite->Release();
}

HRESULT CBasePropertyPage::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IUnknown || riid == IID_IPropertyPage) return GetInterface(static_cast<IPropertyPage*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBasePropertyPage::SetPageSite(IPropertyPageSite* site) {
  if (site != nullptr) {
    // Setting a site twice without clearing it in between, or clearing a site that is not set,
    // returns E_UNEXPECTED.
    if (m_pPageSite != nullptr) return E_UNEXPECTED;
    site->AddRef();
    m_pPageSite = site;
  } else {
    if (m_pPageSite == nullptr) return E_UNEXPECTED;
    m_pPageSite->Release();
    m_pPageSite = nullptr;
  }
  return S_OK;
}

HRESULT CBasePropertyPage::Activate(HWND parent, const RECT* rect, BOOL) {
  if (rect == nullptr) return E_POINTER;
  // A page that is already active must be deactivated first.
  if (m_widget != nullptr) return E_UNEXPECTED;
  const auto* host = propertyPageHost();
  if (host == nullptr) return E_FAIL;
  m_widget = CreateWidget();
  if (m_widget == nullptr) return E_OUTOFMEMORY;
  if (!host->embed(m_widget, parent, *rect)) {
    // A failed embed leaves the page inactive, so Activate can be retried.
    host->destroy(m_widget);
    m_widget = nullptr;
    return E_FAIL;
  }
  const HRESULT hr = OnActivate();
  // A failing OnActivate also tears the widget down. Any success code from OnActivate is passed
  // through.
  if (FAILED(hr)) {
    host->destroy(m_widget);
    m_widget = nullptr;
  }
  return hr;
}

HRESULT CBasePropertyPage::Deactivate() {
  if (m_widget == nullptr) return E_UNEXPECTED;
  const HRESULT hr = OnDeactivate();
  // The widget is destroyed even when OnDeactivate fails, and that failure is still returned.
  if (const auto* host = propertyPageHost()) host->destroy(m_widget);
  m_widget = nullptr;
  return hr;
}

HRESULT CBasePropertyPage::GetPageInfo(PROPPAGEINFO* info) {
  if (info == nullptr) return E_POINTER;
  const std::u16string title = platform::mediabase::toUtf16(m_title);
  // The title is allocated with its terminator, which memcpy also copies. The caller frees it with
  // CoTaskMemFree.
  auto* text = static_cast<LPOLESTR>(CoTaskMemAlloc((title.size() + 1) * sizeof(WCHAR)));
  if (text == nullptr) return E_OUTOFMEMORY;
  std::memcpy(text, title.c_str(), (title.size() + 1) * sizeof(WCHAR));
  info->cb = sizeof(PROPPAGEINFO);
  info->pszTitle = text;
  info->size = m_size;
  info->pszDocString = nullptr;
  info->pszHelpFile = nullptr;
  info->dwHelpContext = 0;
  return S_OK;
}

HRESULT CBasePropertyPage::SetObjects(ULONG count, IUnknown** objects) {
  // A count of zero unbinds. Unbinding when nothing is bound returns S_OK without calling
  // OnDisconnect.
  if (count == 0) {
    if (!m_bObjectSet) return S_OK;
    m_bObjectSet = false;
    return OnDisconnect();
  }
  if (objects == nullptr || objects[0] == nullptr) return E_POINTER;
  // Only objects[0] is used. The previous object's OnDisconnect result is ignored, and binding
  // then depends only on OnConnect.
  if (m_bObjectSet) OnDisconnect();
  const HRESULT hr = OnConnect(objects[0]);
  m_bObjectSet = SUCCEEDED(hr);
  return hr;
}

HRESULT CBasePropertyPage::Show(UINT command) {
  if (m_widget == nullptr) return E_UNEXPECTED;
  // Only these three commands are accepted, and anything but SW_HIDE shows the widget.
  if (command != SW_SHOW && command != SW_SHOWNORMAL && command != SW_HIDE) return E_INVALIDARG;
  if (const auto* host = propertyPageHost()) host->show(m_widget, command != SW_HIDE);
  return S_OK;
}

HRESULT CBasePropertyPage::Move(const RECT* rect) {
  if (rect == nullptr) return E_POINTER;
  if (m_widget == nullptr) return E_UNEXPECTED;
  if (const auto* host = propertyPageHost()) host->move(m_widget, *rect);
  return S_OK;
}

HRESULT CBasePropertyPage::Apply() {
  if (!m_bObjectSet) return E_UNEXPECTED;
  if (!m_bDirty) return S_OK;
  const HRESULT hr = OnApplyChanges();
  // The page stays dirty when OnApplyChanges fails, so a later Apply tries again. A clean page
  // skips the hook.
  if (SUCCEEDED(hr)) m_bDirty = false;
  return hr;
}

void CBasePropertyPage::SetDirty() {
  m_bDirty = true;
  // The site is told about the change so it can reflect the new dirty state.
  if (m_pPageSite != nullptr) m_pPageSite->OnStatusChange(PROPPAGESTATUS_DIRTY);
}
