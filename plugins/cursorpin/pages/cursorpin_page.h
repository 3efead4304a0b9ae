// CursorpinPage: what the three property pages of the pointer capture filter
// share. A page keeps its own copy of the settings it edits: connecting reads
// them from the filter's IvzCursorpin, a change in a control updates the copy
// and tells the frame (Apply becomes enabled), Apply writes the copy back.
//
// Threads: the GUI thread only. Lifetime: the frame deletes the widget after
// releasing the page, so every connection a page makes lives on its own
// context object and ends at Deactivate or destruction.
#pragma once

#include <memory>
#include <string>

#include "com_object.h"
#include "com_ptr.h"
#include "IvzCursorpin.h"
#include "property_frame.h"

class QObject;
class QWidget;

class CursorpinPage : public platform::com::ComObject<IPropertyPage, IQtPropertyPage> {
 public:
  HRESULT SetPageSite(IPropertyPageSite* site) override;
  // Pages are shown through CreateWidget; a native parent window is not supported.
  HRESULT Activate(HWND parent, const RECT* rect, BOOL modal) override;
  HRESULT Deactivate() override;
  HRESULT GetPageInfo(PROPPAGEINFO* info) override;
  // Connects to the first object's IvzCursorpin (E_NOINTERFACE without one)
  // and reads the settings; (0, null) disconnects (E_UNEXPECTED when not connected).
  HRESULT SetObjects(ULONG count, IUnknown** objects) override;
  HRESULT Show(UINT command) override;
  HRESULT Move(const RECT* rect) override;
  HRESULT IsPageDirty() override { return _dirty ? S_OK : S_FALSE; }
  // Writes the settings and clears the changed mark.
  HRESULT Apply() override;
  QWidget* CreateWidget(QWidget* parent) override;

 protected:
  explicit CursorpinPage(std::u16string title);
  ~CursorpinPage() override;

  // Reads the page's settings from the connected filter.
  virtual void readSettings(IvzCursorpin* filter) = 0;
  // Builds the controls and fills them from the copy (marks nothing).
  virtual QWidget* buildWidget(QWidget* parent) = 0;
  virtual void writeSettings(IvzCursorpin* filter) = 0;

  // Marks the page changed and tells the frame.
  void setDirty();
  // The connected filter, or null.
  IvzCursorpin* filter() const { return _filter.get(); }
  // The owner of every connection of this page's controls.
  QObject* context() const { return _context.get(); }

 private:
  std::u16string _title;
  platform::com::ComPtr<IPropertyPageSite> _site;
  platform::com::ComPtr<IvzCursorpin> _filter;
  std::unique_ptr<QObject> _context;
  bool _dirty = false;
};
