// AudioPropertyPage: what the audio plug-ins' pages share. The page builds a
// Qt widget (IQtPropertyPage) when the frame asks; this base answers the
// frame's calls and tells the site when the page turns dirty or clean.
// A page overrides connect/disconnect (the filter named by SetObjects),
// createContent (the widget), apply and deactivate.
//
// Threads: the frame's (GUI) thread only.
#pragma once

#include <string>

#include "com_object.h"
#include "com_ptr.h"
#include "property_frame.h"

class AudioPropertyPage : public platform::com::ComObject<IPropertyPage, IQtPropertyPage> {
 public:
  HRESULT SetPageSite(IPropertyPageSite* site) override;
  // Pages are Qt widgets; a native window is never asked for.
  HRESULT Activate(HWND parent, const RECT* rect, BOOL modal) override;
  HRESULT Deactivate() override;
  HRESULT GetPageInfo(PROPPAGEINFO* info) override;
  HRESULT SetObjects(ULONG count, IUnknown** objects) override;
  HRESULT Show(UINT command) override;
  HRESULT Move(const RECT* rect) override;
  HRESULT IsPageDirty() override;
  HRESULT Apply() override;
  QWidget* CreateWidget(QWidget* parent) override;

 protected:
  AudioPropertyPage(std::u16string title, SIZE size);

  // The filter the page edits: take its interfaces (E_NOINTERFACE when one is
  // missing), or let them go (E_UNEXPECTED when none are held).
  virtual HRESULT connect(IUnknown* object) = 0;
  virtual HRESULT disconnect() = 0;
  virtual QWidget* createContent(QWidget* parent) = 0;
  // Hands the page's values to the filter.
  virtual HRESULT apply() = 0;
  // The widget is about to go: stop what runs on it.
  virtual void deactivate() {}

  // Marks the page dirty or clean and tells the site.
  void setDirty(bool dirty);

 private:
  std::u16string _title;
  SIZE _size;
  platform::com::ComPtr<IPropertyPageSite> _site;
  bool _dirty = false;
};
