// Property pages: a filter names its pages, a frame creates and shows them.
// A page builds its own widget inside the frame's container, whose native
// window the frame passes to Activate.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "unknown.h"

void* CoTaskMemAlloc(std::size_t size);

inline constexpr IID IID_ISpecifyPropertyPages = platform::com::guid("{3FAB8586-B3D3-4972-B452-9ACDE1023FC0}");
inline constexpr IID IID_IPropertyPage = platform::com::guid("{F7463CB2-07AF-45FF-B596-96541CB42BE1}");
inline constexpr IID IID_IPropertyPageSite = platform::com::guid("{90FDD2D5-1B7B-4A42-955B-2983CB427184}");

// A counted array of class ids; the array is allocated with CoTaskMemAlloc
// and freed by the receiver with CoTaskMemFree.
struct CAUUID {
  ULONG cElems;
  GUID* pElems;
};

// What a page tells its frame about itself. The title is allocated with
// CoTaskMemAlloc and freed by the frame.
struct PROPPAGEINFO {
  ULONG cb;
  LPOLESTR pszTitle;
  SIZE size;
  LPOLESTR pszDocString;
  LPOLESTR pszHelpFile;
  DWORD dwHelpContext;
};

// Status flags a page reports to its site.
inline constexpr DWORD PROPPAGESTATUS_DIRTY = 0x1;
inline constexpr DWORD PROPPAGESTATUS_VALIDATE = 0x2;
inline constexpr DWORD PROPPAGESTATUS_CLEAN = 0x4;

// Show commands.
inline constexpr UINT SW_HIDE = 0;
inline constexpr UINT SW_SHOW = 5;
inline constexpr UINT SW_SHOWNORMAL = 1;

class ISpecifyPropertyPages : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_ISpecifyPropertyPages;

  virtual HRESULT GetPages(CAUUID* pages) = 0;

 protected:
  ~ISpecifyPropertyPages() = default;
};

namespace platform::com {

// The answer of ISpecifyPropertyPages::GetPages: the page ids in order, or
// an empty list (no array) when there are none.
inline HRESULT pageList(CAUUID* pages, std::initializer_list<CLSID> ids) {
  if (pages == nullptr) return E_POINTER;
  pages->cElems = 0;
  pages->pElems = nullptr;
  if (ids.size() == 0) return S_OK;
  pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(ids.size() * sizeof(GUID)));
  if (pages->pElems == nullptr) return E_OUTOFMEMORY;
  for (const CLSID& id : ids) pages->pElems[pages->cElems++] = id;
  return S_OK;
}

}  // namespace platform::com

class IPropertyPageSite : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IPropertyPageSite;

  virtual HRESULT OnStatusChange(DWORD flags) = 0;
  virtual HRESULT GetLocaleID(LCID* locale) = 0;
  virtual HRESULT GetPageContainer(IUnknown** container) = 0;

 protected:
  ~IPropertyPageSite() = default;
};

class IPropertyPage : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IPropertyPage;

  virtual HRESULT SetPageSite(IPropertyPageSite* site) = 0;
  // Builds the page's widget inside the native window `parent`.
  virtual HRESULT Activate(HWND parent, const RECT* rect, BOOL modal) = 0;
  virtual HRESULT Deactivate() = 0;
  virtual HRESULT GetPageInfo(PROPPAGEINFO* info) = 0;
  // The objects whose settings the page edits; (0, null) disconnects.
  virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;
  virtual HRESULT Show(UINT command) = 0;
  virtual HRESULT Move(const RECT* rect) = 0;
  // S_OK when dirty, else S_FALSE.
  virtual HRESULT IsPageDirty() = 0;
  virtual HRESULT Apply() = 0;

 protected:
  ~IPropertyPage() = default;
};

namespace platform::com {

// Shows a property frame; the GUI layer installs the one it draws
// (platform::gui::installPropertyFrame). Arguments as OleCreatePropertyFrame's.
using PropertyFrameHandler = HRESULT (*)(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount,
                                         IUnknown** objects, ULONG pageCount, const CLSID* pages, LCID locale);

// Installs the process's frame (null removes it); answers the previous one.
PropertyFrameHandler setPropertyFrameHandler(PropertyFrameHandler handler);

}  // namespace platform::com

// Shows the pages `pages[0..pageCount)` for `objects[0..objectCount)` in the
// installed frame and returns when the user closes it. E_POINTER for a count
// without its array; E_FAIL, showing nothing, while no frame is installed (a
// process without a GUI). The reserved arguments are ignored.
HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount,
                               IUnknown** objects, ULONG pageCount, const CLSID* pages, LCID locale,
                               DWORD reserved, void* reserved2);
