// The property frame: a modal Qt dialog with one tab per property page and
// OK / Cancel / Apply, for the objects a caller names. A GUI program installs
// it as the process's frame (installPropertyFrame) at start; from then on
// OleCreatePropertyFrame (property_page.h), called from any library, shows it.
//
// How a page gives the frame its widget. A page that also answers
// IQtPropertyPage is asked once for its widget through CreateWidget, with
// its tab as the parent; the frame lays the widget out in the tab and Qt
// owns it (the page must not delete it, nor use it after Deactivate).
// A page without IQtPropertyPage gets Activate(native window id of its tab,
// the tab's rectangle, TRUE) and Show(SW_SHOW) instead, and builds its
// window inside that X11 window.
//
// For every page, in this order: SetPageSite(site), SetObjects(objects),
// GetPageInfo (the title names the tab; a non-zero size is the tab's
// minimum), then CreateWidget or Activate, all before the dialog shows.
// While the dialog is open a page reports changes through its site's
// OnStatusChange: PROPPAGESTATUS_DIRTY enables Apply, PROPPAGESTATUS_CLEAN
// withdraws that page's change. A page counts as changed when it reported
// DIRTY since its last successful Apply, or when IsPageDirty answers S_OK.
//   Apply: calls Apply on every changed page.
//   OK:    the same, then closes; a page whose Apply fails keeps the frame open.
//   Cancel (or closing the window): applies nothing.
// On closing: Deactivate, SetObjects(0, null), SetPageSite(null), then the
// page is released and the widgets destroyed.
#pragma once

#include "property_page.h"

class QWidget;

inline constexpr IID IID_IQtPropertyPage = platform::com::guid("{180F6C16-FDE4-42FF-9149-77BF0D382B53}");

class IQtPropertyPage : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IQtPropertyPage;

  // Builds the page's widget as a child of `parent` and gives it; null when
  // the page cannot be shown.
  virtual QWidget* CreateWidget(QWidget* parent) = 0;

 protected:
  ~IQtPropertyPage() = default;
};

namespace platform::gui {

// Shows the pages `pages[0..pageCount)` for `objects[0..objectCount)` and
// returns when the user closes the frame (S_OK, whatever was chosen).
// `owner` is the native window of one of this process's widgets (or 0); the
// frame is placed at (x, y) inside it. A null or empty caption takes the
// first page's title. Pages that cannot be created or refuse the objects are
// left out; when none remains the first such error is answered. Without a
// QApplication, or away from its thread, the answer is E_FAIL and nothing is
// shown. `locale` is what the sites report.
HRESULT qtPropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                        ULONG pageCount, const CLSID* pages, LCID locale);

// Installs qtPropertyFrame as the process's frame; answers the previous one.
com::PropertyFrameHandler installPropertyFrame();

}  // namespace platform::gui
