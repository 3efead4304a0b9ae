/*
 * Implements the COM property-page calls shared by the flux pages on top of the hooks a subclass
 * supplies. SetObjects connects to the first given object and then runs onConnect. CreateWidget
 * builds the Qt page and, when a refresh period is set, starts a timer owned by that page which
 * calls onTimer. Apply runs onApply and clears the dirty flag only when it succeeds, while
 * markDirty sets the flag and tells the page site. numberEdit and numberOf share a range through
 * the edit's "low" and "high" properties.
 */
#include "flux_property_page.h"

#include <QIntValidator>
#include <QLineEdit>
#include <QTimer>
#include <cstring>

#include "runtime.h"

HRESULT FluxPageBase::SetPageSite(IPropertyPageSite* site) {
  // A null site is stored as given; markDirty then skips the notification.
  _site = platform::com::ComPtr<IPropertyPageSite>(site);
  return S_OK;
}

HRESULT FluxPageBase::Deactivate() {
  // _timer is a QPointer, so it reads null once the page that owns the timer has been destroyed.
  if (_timer) _timer->stop();
  return S_OK;
}

HRESULT FluxPageBase::GetPageInfo(PROPPAGEINFO* info) {
  if (info == nullptr) return E_POINTER;
  std::memset(info, 0, sizeof *info);
  info->cb = sizeof *info;
  // Counts the terminating null, so a 5-character title copies 6 WCHARs.
  const size_t bytes = (_title.size() + 1) * sizeof(WCHAR);
  info->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
  if (info->pszTitle == nullptr) return E_OUTOFMEMORY;
  std::memcpy(info->pszTitle, _title.c_str(), bytes);
  return S_OK;
}

HRESULT FluxPageBase::SetObjects(ULONG count, IUnknown** objects) {
  // A count of 0 releases the filter, and is refused when nothing is connected.
  if (count == 0) {
    if (!connected()) return E_UNEXPECTED;
    disconnect();
    return S_OK;
  }
  if (objects == nullptr) return E_POINTER;
  // Only the first object is used; any further objects are ignored.
  if (!connectTo(objects[0])) return E_NOINTERFACE;
  onConnect();
  return S_OK;
}

HRESULT FluxPageBase::Apply() {
  if (!connected()) return E_UNEXPECTED;
  const HRESULT hr = onApply();
  if (FAILED(hr)) return hr;
  // Reached only when onApply succeeds, so after a failure IsPageDirty still answers S_OK.
  _dirty = false;
  return S_OK;
}

QWidget* FluxPageBase::CreateWidget(QWidget* parent) {
  if (!connected()) return nullptr;
  QWidget* page = build(parent);
  if (page != nullptr && _refreshMs > 0) {
    // Parented to the page, so the timer is deleted together with it.
    _timer = new QTimer(page);
    QObject::connect(_timer, &QTimer::timeout, page, [this] { onTimer(); });
    _timer->start(_refreshMs);
    // One immediate call, so monitored values show without waiting a full period.
    onTimer();
  }
  return page;
}

void FluxPageBase::markDirty() {
  _dirty = true;
  if (_site) _site->OnStatusChange(PROPPAGESTATUS_DIRTY);
}

QLineEdit* FluxPageBase::numberEdit(QWidget* parent, const char* id, long long value, long long low, long long high) {
  auto* edit = new QLineEdit(QString::number(value), parent);
  edit->setObjectName(id);
  const auto check = [edit, low, high] {
    long long v = 0;
    bool ok = false;
    v = edit->text().toLongLong(&ok);
    // Empty or non-numeric text fails toLongLong, so it turns red like an out-of-range value.
    edit->setStyleSheet(ok && v >= low && v <= high ? QString() : QStringLiteral("background: #f6c6c6"));
  };
  edit->setProperty("low", low);
  edit->setProperty("high", high);
  QObject::connect(edit, &QLineEdit::textChanged, edit, check);
  return edit;
}

bool FluxPageBase::numberOf(QLineEdit* edit, long long* value) {
  bool ok = false;
  const long long v = edit->text().toLongLong(&ok);
  // On failure `*value` is left untouched.
  if (!ok || v < edit->property("low").toLongLong() || v > edit->property("high").toLongLong()) return false;
  *value = v;
  return true;
}
