// The base of a filter's property page. The page's user interface is a Qt
// widget that the derived page builds (CreateWidget); placing it in the
// frame's native window, showing, moving and destroying it is done by the
// page host that the GUI library installs (platform/gui). Without a host,
// Activate answers E_FAIL and nothing is shown.
//
// Hooks:
// - CreateWidget(): required; the page's widget, built from the settings
//   read in OnConnect (the page owns it until Deactivate).
// - OnConnect(object): optional; the filter whose settings the page edits
//   (ask it for the filter's interface). Default S_OK.
// - OnDisconnect(): optional; default S_OK.
// - OnActivate(), OnDeactivate(): optional; after the widget is placed,
//   before it goes. Default S_OK.
// - OnApplyChanges(): optional; write the page's copy of the settings to
//   the filter. Default S_OK.
// A page marks itself changed with SetDirty(), which tells the frame.
//
// Threading: the GUI thread only.
#pragma once

#include <string>

#include "property_page.h"
#include "unknown_base.h"

class QWidget;

namespace platform::mediabase {

// What the GUI library supplies to show pages inside a frame.
struct PropertyPageHost {
  // Places `widget` into the native window `parent` at `rect`; false on failure.
  bool (*embed)(QWidget* widget, HWND parent, const RECT& rect);
  void (*show)(QWidget* widget, bool visible);
  void (*move)(QWidget* widget, const RECT& rect);
  // Destroys the widget.
  void (*destroy)(QWidget* widget);
};

// Installs (or with null removes) the host; the GUI library calls it once.
void setPropertyPageHost(const PropertyPageHost* host);
const PropertyPageHost* propertyPageHost();

}  // namespace platform::mediabase

class CBasePropertyPage : public CUnknown, public IPropertyPage {
 public:
  // `title`: the tab's text (UTF-8); `size`: the page's preferred size in pixels.
  CBasePropertyPage(const char* name, IUnknown* outer, std::string title, SIZE size = {320, 240});
  ~CBasePropertyPage() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IPropertyPage
  HRESULT SetPageSite(IPropertyPageSite* site) override;
  HRESULT Activate(HWND parent, const RECT* rect, BOOL modal) override;
  HRESULT Deactivate() override;
  HRESULT GetPageInfo(PROPPAGEINFO* info) override;
  HRESULT SetObjects(ULONG count, IUnknown** objects) override;
  HRESULT Show(UINT command) override;
  HRESULT Move(const RECT* rect) override;
  HRESULT IsPageDirty() override { return m_bDirty ? S_OK : S_FALSE; }
  // Calls OnApplyChanges when dirty; clean again on success.
  HRESULT Apply() override;

  // Hooks.
  virtual QWidget* CreateWidget() = 0;
  virtual HRESULT OnConnect(IUnknown*) { return S_OK; }
  virtual HRESULT OnDisconnect() { return S_OK; }
  virtual HRESULT OnActivate() { return S_OK; }
  virtual HRESULT OnDeactivate() { return S_OK; }
  virtual HRESULT OnApplyChanges() { return S_OK; }

  // Marks the page changed and tells the frame (Apply becomes possible).
  void SetDirty();
  QWidget* Widget() const { return m_widget; }

 protected:
  bool m_bDirty = false;
  bool m_bObjectSet = false;
  IPropertyPageSite* m_pPageSite = nullptr;  // a reference
  QWidget* m_widget = nullptr;               // while active
  std::string m_title;
  SIZE m_size;
};
