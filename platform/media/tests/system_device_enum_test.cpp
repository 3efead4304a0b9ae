// Devices and codecs listed by category, their property bags and filters;
// the media classes reached by class id and through their module.
#include "system_device_enum.h"

#include <dlfcn.h>

#include "class_registry.h"
#include "com_ptr.h"
#include "device_interfaces.h"
#include "graph_fixture.h"
#include "persist_property_bag.h"
#include "running_object_table.h"
#include "settings_store.h"

namespace platform::media::testing {
namespace {

// Every test device is registered under this class id; BindToObject can only create it after a
// local factory has been registered for it.
constexpr CLSID kCaptureClass = com::guid("{C0000000-0000-4000-8000-000000000001}");

// A capture filter that remembers which device it was made for.
class TestDevice final : public com::ComObject<IBaseFilter, IPersistPropertyBag> {
 public:
  // The property bag's CLSID entry gives this same id as text.
  HRESULT GetClassID(CLSID* clsid) override {
    *clsid = kCaptureClass;
    return S_OK;
  }
  HRESULT Stop() override { return S_OK; }
  HRESULT Pause() override { return S_OK; }
  HRESULT Run(REFERENCE_TIME) override { return S_OK; }
  // The device never changes state, so it always reports stopped.
  HRESULT GetState(DWORD, FILTER_STATE* state) override {
    *state = State_Stopped;
    return S_OK;
  }
  HRESULT SetSyncSource(IReferenceClock*) override { return S_OK; }
  HRESULT GetSyncSource(IReferenceClock** clock) override {
    *clock = nullptr;
    return S_OK;
  }
  HRESULT EnumPins(IEnumPins**) override { return E_NOTIMPL; }
  HRESULT FindPin(LPCWSTR, IPin**) override { return VFW_E_NOT_FOUND; }
  HRESULT QueryFilterInfo(FILTER_INFO*) override { return E_NOTIMPL; }
  HRESULT JoinFilterGraph(IFilterGraph*, LPCWSTR) override { return S_OK; }
  // Called with the device's bag when the moniker binds. On failure devicePath stays as it was and
  // Read's result is passed back; VariantClear frees the string in either case.
  HRESULT Load(IPropertyBag* bag, IErrorLog*) override {
    VARIANT v;
    VariantInit(&v);
    const HRESULT hr = bag->Read(u"DevicePath", &v, nullptr);
    if (SUCCEEDED(hr)) devicePath.assign(v.bstrVal, SysStringLen(v.bstrVal));
    VariantClear(&v);
    return hr;
  }
  // The instance string passed to registerDevice, for example "video1".
  std::u16string devicePath;
};

// Gives empty text when Read fails or the value is not a BSTR. `result` lets the caller tell a
// missing name from an empty value.
std::u16string readText(IPropertyBag* bag, const char16_t* name, HRESULT* result = nullptr) {
  VARIANT v;
  VariantInit(&v);
  const HRESULT hr = bag->Read(name, &v, nullptr);
  if (result) *result = hr;
  std::u16string text;
  if (SUCCEEDED(hr) && v.vt == VT_BSTR) text.assign(v.bstrVal, SysStringLen(v.bstrVal));
  VariantClear(&v);
  return text;
}

// Each test starts from a wiped class store and a new enumerator, so devices registered by one
// test never show up in the next.
class SystemDeviceEnumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings::Store::instance().deleteKey(settings::Hive::ClassesRoot, "CLSID");
    // The media classes are registered after the wipe and before the enumerator is created.
    registerMediaClasses();
    ASSERT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                               devEnum.putVoid()),
              S_OK);
  }
  // The instance string comes back as DevicePath and the name as FriendlyName. The entry has merit
  // 0x200000 and no pins.
  static void registerDevice(const CLSID& category, const std::string& instance, const std::string& name) {
    ASSERT_EQ(com::registerFilter(com::FilterInfo(kCaptureClass, name, 0x200000, {}, category, instance)), S_OK);
  }
  // An empty category (S_FALSE) gives an empty list. Names come in enumeration order, which the
  // tests expect to be the order of registration.
  std::vector<std::u16string> friendlyNames(const CLSID& category) {
    std::vector<std::u16string> names;
    com::ComPtr<IEnumMoniker> list;
    if (devEnum->CreateClassEnumerator(category, list.put(), 0) != S_OK) return names;
    com::ComPtr<IMoniker> moniker;
    ULONG n = 0;
    while (list->Next(1, moniker.put(), &n) == S_OK) {
      com::ComPtr<IPropertyBag> bag;
      EXPECT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.putVoid()), S_OK);
      if (bag) names.push_back(readText(bag.get(), u"FriendlyName"));
    }
    return names;
  }

  // Device `index` of a category; empty when there is none.
  com::ComPtr<IMoniker> device(const CLSID& category, ULONG index) {
    // Any failing step (no list, Skip past the end, no next item) resets `m`; index 1 of two
    // devices gives the second one registered.
    com::ComPtr<IEnumMoniker> list;
    com::ComPtr<IMoniker> m;
    ULONG n = 0;
    if (devEnum->CreateClassEnumerator(category, list.put(), 0) != S_OK || list->Skip(index) != S_OK ||
        list->Next(1, m.put(), &n) != S_OK)
      m.reset();
    return m;
  }

  com::ComPtr<ICreateDevEnum> devEnum;
};

// A category with nothing registered answers S_FALSE and overwrites the 0x1 marker with null, so
// callers must test for S_FALSE before they touch the list.
TEST_F(SystemDeviceEnumTest, EmptyCategoryAnswersFalseWithoutAList) {
  registerDevice(CLSID_VideoInputDeviceCategory, "video0", "Camera");
  for (const CLSID& category : {CLSID_AudioInputDeviceCategory, CLSID_VideoCompressorCategory,
                                CLSID_AudioCompressorCategory, CLSID_AudioRendererCategory}) {
    IEnumMoniker* list = reinterpret_cast<IEnumMoniker*>(0x1);
    EXPECT_EQ(devEnum->CreateClassEnumerator(category, &list, 0), S_FALSE);
    EXPECT_EQ(list, nullptr);
  }
}

TEST_F(SystemDeviceEnumTest, ListsTheRegisteredDevicesOfEachCategory) {
  registerDevice(CLSID_VideoInputDeviceCategory, "video0", "Camera A");
  registerDevice(CLSID_VideoInputDeviceCategory, "video1", "Camera B");
  registerDevice(CLSID_AudioRendererCategory, "hw:0", "Speakers");
  registerDevice(CLSID_AudioInputDeviceCategory, "hw:1", "Audio Source");
  EXPECT_EQ(friendlyNames(CLSID_VideoInputDeviceCategory), (std::vector<std::u16string>{u"Camera A", u"Camera B"}));
  EXPECT_EQ(friendlyNames(CLSID_AudioRendererCategory), std::vector<std::u16string>{u"Speakers"});
  EXPECT_EQ(friendlyNames(CLSID_AudioInputDeviceCategory), std::vector<std::u16string>{u"Audio Source"});

  // The list restarts after Reset.
  com::ComPtr<IEnumMoniker> list;
  ASSERT_EQ(devEnum->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, list.put(), 0), S_OK);
  com::ComPtr<IMoniker> m;
  ULONG n = 0;
  // Skipping both cameras leaves the list at its end, so Next answers S_FALSE until Reset puts it
  // back at the first camera.
  EXPECT_EQ(list->Skip(2), S_OK);
  EXPECT_EQ(list->Next(1, m.put(), &n), S_FALSE);
  EXPECT_EQ(list->Reset(), S_OK);
  EXPECT_EQ(list->Next(1, m.put(), &n), S_OK);
}

// Names are matched without regard to case ("friendlyname"). DevicePath holds the instance string
// and CLSID the class id as text. Any other name gives E_INVALIDARG.
TEST_F(SystemDeviceEnumTest, PropertyBagAnswersKnownNamesOnly) {
  registerDevice(CLSID_VideoCompressorCategory, "MPEG-4 v2", "MPEG-4 Video Encoder");
  const auto m = device(CLSID_VideoCompressorCategory, 0);
  ASSERT_TRUE(m);
  com::ComPtr<IPropertyBag> bag;
  ASSERT_EQ(m->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.putVoid()), S_OK);
  EXPECT_EQ(readText(bag.get(), u"friendlyname"), u"MPEG-4 Video Encoder");
  EXPECT_EQ(readText(bag.get(), u"DevicePath"), u"MPEG-4 v2");
  EXPECT_EQ(readText(bag.get(), u"CLSID"), u"{C0000000-0000-4000-8000-000000000001}");
  HRESULT hr = S_OK;
  readText(bag.get(), u"Description", &hr);
  EXPECT_EQ(hr, E_INVALIDARG);
}

// A factory built from one ClassEntry is registered locally, so binding the second camera creates
// a TestDevice and loads it from that camera's bag.
TEST_F(SystemDeviceEnumTest, BindToObjectMakesTheFilterForItsDevice) {
  registerDevice(CLSID_VideoInputDeviceCategory, "video0", "Camera A");
  registerDevice(CLSID_VideoInputDeviceCategory, "video1", "Camera B");
  com::ComPtr<IClassFactory> factory;
  const com::ClassEntry entry{"Test device", kCaptureClass, &com::createInstance<TestDevice>};
  ASSERT_EQ(com::moduleGetClassObject(std::span(&entry, 1), kCaptureClass, IID_IClassFactory, factory.putVoid()), S_OK);
  const DWORD cookie = com::registerLocalClass(kCaptureClass, factory.get());

  const auto m = device(CLSID_VideoInputDeviceCategory, 1);
  ASSERT_TRUE(m);
  com::ComPtr<IBaseFilter> filter;
  ASSERT_EQ(m->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.putVoid()), S_OK);
  EXPECT_EQ(static_cast<TestDevice*>(filter.get())->devicePath, u"video1");
  // Once the class is revoked it can no longer be created, so the last bind must fail.
  com::revokeLocalClass(cookie);

  // A device whose class cannot be created gives no filter.
  EXPECT_TRUE(FAILED(m->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.putVoid())));
}

// Loads the module, runs its DllRegisterServer, and then, for each class, reads the registration
// record, loads the recorded module and creates an instance through its factory.
TEST(MediaModuleTest, RegistersAndServesTheMediaClasses) {
  settings::Store::instance().deleteKey(settings::Hive::ClassesRoot, "CLSID");
  // RTLD_NOW resolves all symbols at load time, so a missing one fails here rather than at the
  // first call.
  void* module = dlopen(VZ_MEDIA_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  const auto registerServer = reinterpret_cast<com::DllRegisterServerFunction>(dlsym(module, "DllRegisterServer"));
  ASSERT_NE(registerServer, nullptr);
  ASSERT_EQ(registerServer(), S_OK);
  for (const CLSID& clsid : {CLSID_FilterGraph, CLSID_SystemDeviceEnum}) {
    const auto record = com::findClass(clsid);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->threadingModel, "Both");
    com::DllGetClassObjectFunction getClassObject = nullptr;
    ASSERT_EQ(com::loadModule(record->module, &getClassObject), S_OK);
    com::ComPtr<IClassFactory> factory;
    ASSERT_EQ(getClassObject(clsid, IID_IClassFactory, factory.putVoid()), S_OK);
    com::ComPtr<IUnknown> object;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.putVoid()), S_OK);
  }
  dlclose(module);
}

// Keep-alive registration still gives a nonzero cookie, but the table takes no reference: AddRef
// returning 2 means only makeFilter's reference and this new one exist.
TEST(RunningObjectTableTest, RegistrationSucceedsAndKeepsNothing) {
  com::ComPtr<IRunningObjectTable> table;
  ASSERT_EQ(GetRunningObjectTable(0, table.put()), S_OK);
  com::ComPtr<IMoniker> name;
  ASSERT_EQ(CreateItemMoniker(u"!", u"FilterGraph 00000001 pid 00000002", name.put()), S_OK);
  auto object = makeFilter("graph", TestFilter::Role::Plain, {});
  DWORD cookie = 0;
  EXPECT_EQ(table->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, object.get(), name.get(), &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  EXPECT_EQ(object->AddRef(), 2u);  // not held by the table
  object->Release();
  EXPECT_EQ(table->Revoke(cookie), S_OK);
}

}  // namespace
}  // namespace platform::media::testing
