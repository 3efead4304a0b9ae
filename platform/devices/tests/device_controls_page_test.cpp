// The device property page over a scripted set of controls.
#include "device_controls_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <memory>

#include "com_ptr.h"

namespace platform::devices {
namespace {

// Shared by the test and ScriptedControls. Every set call is logged, and refuse makes set report
// failure after logging it.
struct Recorded {
  std::vector<std::pair<std::uint32_t, long>> sets;
  bool refuse = false;
};

class ScriptedControls : public DeviceControls {
 public:
  explicit ScriptedControls(Recorded* r) : _r(r) {}
  std::vector<DeviceControl> list() override {
    // Two controls in this order: an integer from 0 to 255 in steps of 1, at 128, and a boolean at
    // 1. The test expects them as a slider and a checked box.
    return {{9963776, "Brightness", DeviceControl::KindEnum::Integer, 0, 255, 1, 128},
            {9963788, "White Balance Automatic", DeviceControl::KindEnum::Boolean, 0, 1, 1, 1}};
  }
  bool set(std::uint32_t id, long value) override {
    _r->sets.emplace_back(id, value);
    return !_r->refuse;
  }

 private:
  Recorded* _r;
};

// A filter stand-in that answers only IvzDeviceControls.
class ControlsObject : public CUnknown, public IvzDeviceControls {
 public:
  ControlsObject(Recorded* r, bool device) : CUnknown("controls"), _r(r), _device(device) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IvzDeviceControls) return GetInterface(static_cast<IvzDeviceControls*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  // Without a device no controls are opened, and the test expects the page to show a label and no
  // slider.
  std::unique_ptr<DeviceControls> openControls() override {
    return _device ? std::make_unique<ScriptedControls>(_r) : nullptr;
  }

 private:
  Recorded* _r;
  bool _device;
};

class DeviceControlsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These are static because QApplication keeps argc and argv for its whole life. A QApplication
    // is made only when none exists yet.
    static int argc = 1;
    static char name[] = "devices_x11_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) _app = std::make_unique<QApplication>(argc, argv);
  }
  void connect(bool device) {
    HRESULT hr = S_OK;
    page = com::ComPtr<CDeviceControlsPage>(new CDeviceControlsPage(&hr));
    object = com::ComPtr<ControlsObject>(new ControlsObject(&recorded, device));
    // The page receives the object through its IvzDeviceControls pointer, the one interface
    // ControlsObject answers besides IUnknown.
    IUnknown* objects[] = {static_cast<IvzDeviceControls*>(object.get())};
    ASSERT_EQ(page->SetObjects(1, objects), S_OK);
    widget.reset(page->CreateWidget());
  }

  // Members are destroyed in reverse order, so widget, object and page go before recorded, whose
  // address the controls hold. They also go before the QApplication.
  std::unique_ptr<QApplication> _app;
  Recorded recorded;
  com::ComPtr<CDeviceControlsPage> page;
  com::ComPtr<ControlsObject> object;
  std::unique_ptr<QWidget> widget;
};

TEST_F(DeviceControlsPageTest, EditsReachTheDeviceOnApply) {
  connect(true);
  auto* slider = widget->findChild<QSlider*>();
  auto* box = widget->findChild<QCheckBox*>();
  ASSERT_TRUE(slider && box);
  EXPECT_EQ(slider->value(), 128);
  EXPECT_EQ(slider->maximum(), 255);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);

  slider->setValue(200);
  box->setChecked(false);
  EXPECT_EQ(page->IsPageDirty(), S_OK);
  EXPECT_TRUE(recorded.sets.empty()) << "nothing written before Apply";
  EXPECT_EQ(page->Apply(), S_OK);
  // Apply writes the edited controls in list order: the slider's 200, then the unchecked box as 0.
  const std::vector<std::pair<std::uint32_t, long>> want{{9963776, 200}, {9963788, 0}};
  EXPECT_EQ(recorded.sets, want);
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);
}

TEST_F(DeviceControlsPageTest, RefusedSettingAndNoDevice) {
  connect(true);
  recorded.refuse = true;
  widget->findChild<QSlider*>()->setValue(3);
  EXPECT_EQ(page->Apply(), E_FAIL);

  // The first page's widget is dropped before connect replaces that page.
  widget.reset();
  connect(false);
  EXPECT_EQ(widget->findChild<QSlider*>(), nullptr);
  EXPECT_NE(widget->findChild<QLabel*>(), nullptr) << "says the device has no controls";
}

}  // namespace
}  // namespace platform::devices
