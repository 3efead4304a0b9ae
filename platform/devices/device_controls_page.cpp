/*
 * Builds a property page from a filter's device controls. OnConnect asks the object for
 * IvzDeviceControls, opens a handle and takes a snapshot of the controls. CreateWidget turns each
 * control into a check box or a slider, and their edits collect in _pending. OnApplyChanges writes
 * those edits to the device, and OnDisconnect drops the handle, the snapshot and the edits.
 */
#include "device_controls_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QSlider>
#include <QWidget>

#include "com_ptr.h"
#include "runtime.h"

namespace platform::devices {

HRESULT deviceControlsPages(CAUUID* pages) { return platform::com::pageList(pages, {CLSID_DeviceControlsPage}); }

CDeviceControlsPage::CDeviceControlsPage(HRESULT*)
    : CBasePropertyPage("device controls page", nullptr, "Device", SIZE{360, 280}) {}

HRESULT CDeviceControlsPage::OnConnect(IUnknown* object) {
  if (object == nullptr) return E_POINTER;
  com::ComPtr<IvzDeviceControls> source;
  // An object without the interface is refused, but a device that fails to open still connects and
  // shows the empty-list label.
  if (FAILED(object->QueryInterface(IID_IvzDeviceControls, source.putVoid()))) return E_NOINTERFACE;
  _device = source->openControls();
  // The snapshot is taken once, so the widgets show the values the device had at connect time.
  _controls = _device != nullptr ? _device->list() : std::vector<DeviceControl>{};
  // Edits left over from an earlier connection must not be applied to this device.
  _pending.clear();
  return S_OK;
}

HRESULT CDeviceControlsPage::OnDisconnect() {
  _device.reset();
  _controls.clear();
  _pending.clear();
  return S_OK;
}

QWidget* CDeviceControlsPage::CreateWidget() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  if (_controls.empty()) form->addRow(new QLabel(QStringLiteral("This device has no adjustable controls.")));
  for (const DeviceControl& c : _controls) {
    const QString name = QString::fromStdString(c.name);
    if (c.kind == DeviceControl::KindEnum::Boolean) {
      auto* box = new QCheckBox(page);
      box->setChecked(c.value != 0);
      QObject::connect(box, &QCheckBox::toggled, page, [this, id = c.id](bool on) { changed(id, on ? 1 : 0); });
      form->addRow(name, box);
      continue;
    }
    auto* slider = new QSlider(Qt::Horizontal, page);
    // QSlider takes int, so the long bounds, step and value are narrowed.
    slider->setRange(static_cast<int>(c.minimum), static_cast<int>(c.maximum));
    slider->setSingleStep(static_cast<int>(c.step));
    slider->setValue(static_cast<int>(c.value));
    QObject::connect(slider, &QSlider::valueChanged, page, [this, id = c.id](int v) { changed(id, v); });
    form->addRow(name, slider);
  }
  return page;
}

void CDeviceControlsPage::changed(std::uint32_t id, long value) {
  // The map keeps only the last value per control: sliding one control 10, 20, 30 applies 30 once.
  _pending[id] = value;
  SetDirty();
}

HRESULT CDeviceControlsPage::OnApplyChanges() {
  bool refused = false;
  // Every pending edit is tried even after one is refused, and all are refused when there is no
  // device; any refusal makes the whole apply E_FAIL.
  for (const auto& [id, value] : _pending)
    if (_device == nullptr || !_device->set(id, value)) refused = true;
  // Cleared whether or not the device took the edits, so refused edits are not retried by the next
  // apply.
  _pending.clear();
  return refused ? E_FAIL : S_OK;
}

}  // namespace platform::devices
