// FluxPropertyPage: the base of the property pages of Outflux and Influx. A
// page asks the filter for its control interface I at connect, keeps its own
// copy of the settings it edits, builds a Qt widget for the property frame,
// refreshes monitored values on a timer and writes the copy back on Apply.
//
// Hooks (all on the frame's thread):
//   onConnect()          required: read the edited settings into the copy
//   build(QWidget*)      required: the page's widget, filled from the copy
//   onApply()            required: write the copy; a failure keeps the page dirty
//   onTimer()            optional: refresh monitored values (default nothing)
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>

#include "com_object.h"
#include "com_ptr.h"
#include "property_frame.h"

class QLineEdit;
class QTimer;

class FluxPageBase : public platform::com::ComObject<IPropertyPage, IQtPropertyPage> {
 public:
  FluxPageBase(std::u16string title, int refreshMs) : _title(std::move(title)), _refreshMs(refreshMs) {}

  HRESULT SetPageSite(IPropertyPageSite* site) override;
  HRESULT Activate(HWND, const RECT*, BOOL) override { return E_NOTIMPL; }  // Qt widget only
  HRESULT Deactivate() override;
  HRESULT GetPageInfo(PROPPAGEINFO* info) override;
  HRESULT SetObjects(ULONG count, IUnknown** objects) override;
  HRESULT Show(UINT) override { return S_OK; }
  HRESULT Move(const RECT*) override { return S_OK; }
  HRESULT IsPageDirty() override { return _dirty ? S_OK : S_FALSE; }
  HRESULT Apply() override;
  QWidget* CreateWidget(QWidget* parent) override;

 protected:
  // Takes the filter's interface from `object`; false when it has none.
  virtual bool connectTo(IUnknown* object) = 0;
  virtual void disconnect() = 0;
  virtual bool connected() const = 0;
  virtual void onConnect() = 0;
  virtual QWidget* build(QWidget* parent) = 0;
  virtual HRESULT onApply() = 0;
  virtual void onTimer() {}

  // A control changed the copy: the frame enables Apply.
  void markDirty();

  // Helpers for building pages.
  // A decimal edit accepting `low`..`high`; red while outside.
  static QLineEdit* numberEdit(QWidget* parent, const char* id, long long value, long long low, long long high);
  // The value of a number edit; false when empty or outside its range.
  static bool numberOf(QLineEdit* edit, long long* value);

 private:
  std::u16string _title;
  int _refreshMs;
  bool _dirty = false;
  platform::com::ComPtr<IPropertyPageSite> _site;
  QPointer<QTimer> _timer;
};

// A page of a filter with control interface I.
template <class I>
class FluxPropertyPage : public FluxPageBase {
 public:
  using FluxPageBase::FluxPageBase;

 protected:
  bool connectTo(IUnknown* object) override {
    _filter.reset();
    if (object != nullptr) object->QueryInterface(I::iid, _filter.putVoid());
    return static_cast<bool>(_filter);
  }
  void disconnect() override { _filter.reset(); }
  bool connected() const override { return static_cast<bool>(_filter); }

  platform::com::ComPtr<I> _filter;
};
