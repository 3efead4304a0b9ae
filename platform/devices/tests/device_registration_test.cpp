// Device entries with no capture device present.
#include "device_registration.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "com_ptr.h"
#include "audio_renderer.h"
#include "device_classes.h"
#include "device_interfaces.h"
#include "device_list.h"
#include "filter_factory.h"
#include "media_classes.h"
#include "video_renderer.h"

namespace platform::devices {
namespace {

// Class table passed to registerDevicesModule and unregisterDevicesModule. The test looks up
// CLSID_VideoRenderer among the registered classes after each call.
const com::ClassEntry kClasses[] = {
    {"Video Renderer", CLSID_VideoRenderer, &platform::mediabase::createInstance<CVideoRenderer>},
    {"Audio Renderer", CLSID_AlsaAudioRenderer, &platform::mediabase::createInstance<CAudioRenderer>},
    // Capture classes listed so that their devices would be registered.
    {"Video Capture", CLSID_V4l2VideoCapture, &platform::mediabase::createInstance<CVideoRenderer>},
    {"Audio Capture", CLSID_AlsaAudioCapture, &platform::mediabase::createInstance<CVideoRenderer>},
};

// Stands in for the device directory with no device nodes in it, and is removed with all its
// contents when the object goes.
struct EmptyDirectory {
  std::filesystem::path path = std::filesystem::temp_directory_path() / "vz_devices_empty";
  EmptyDirectory() { std::filesystem::create_directories(path); }
  ~EmptyDirectory() { std::filesystem::remove_all(path); }
};

// Lists the FriendlyName of each moniker in a category through the system device enumerator.
// result keeps the last HRESULT of the setup steps, and S_FALSE from CreateClassEnumerator, an
// empty category, ends it with no names. Monikers whose property bag cannot be bound, or whose
// name cannot be read, are skipped.
std::vector<std::u16string> friendlyNames(const CLSID& category, HRESULT* result) {
  com::ComPtr<ICreateDevEnum> devices;
  std::vector<std::u16string> names;
  *result = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                             devices.putVoid());
  if (FAILED(*result)) return names;
  com::ComPtr<IEnumMoniker> list;
  *result = devices->CreateClassEnumerator(category, list.put(), 0);
  if (*result != S_OK) return names;
  com::ComPtr<IMoniker> moniker;
  ULONG fetched = 0;
  while (list->Next(1, moniker.put(), &fetched) == S_OK) {
    com::ComPtr<IPropertyBag> bag;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.putVoid()))) continue;
    VARIANT v;
    VariantInit(&v);
    // VT_BSTR asks the bag for the name as a string.
    v.vt = VT_BSTR;
    if (SUCCEEDED(bag->Read(u"FriendlyName", &v, nullptr)))
      names.emplace_back(v.bstrVal, SysStringLen(v.bstrVal));
    VariantClear(&v);
  }
  return names;
}

// Neither an empty directory nor a missing one yields video devices, and registering against the
// empty one still succeeds.
TEST(DeviceRegistrationTest, NoCaptureDeviceGivesEmptyListsWithoutFailing) {
  EmptyDirectory dev;
  EXPECT_TRUE(listVideoCaptureDevices(dev.path.string()).empty());
  EXPECT_TRUE(listVideoCaptureDevices("/no/such/directory").empty());
  platform::media::registerMediaClasses();
  ASSERT_EQ(registerDevicesModule(kClasses, "/opt/vzdevices.so", dev.path.string()), S_OK);

  HRESULT hr = E_FAIL;
  EXPECT_TRUE(friendlyNames(CLSID_VideoInputDeviceCategory, &hr).empty());
  EXPECT_EQ(hr, S_FALSE);
  // The list is read before the skip check. The empty-list expectation holds only on machines
  // whose ALSA devices include none that captures.
  const auto audioInputs = friendlyNames(CLSID_AudioInputDeviceCategory, &hr);
  if (!listAlsaDevices(true).empty()) GTEST_SKIP() << "this machine has a sound card that captures";
  EXPECT_TRUE(audioInputs.empty());
  EXPECT_EQ(hr, S_FALSE);
}

// The renderer category holds one entry per ALSA playback device plus the default output, which
// comes first. Unregistering empties the category and removes the video renderer class.
TEST(DeviceRegistrationTest, AudioRenderersListTheDefaultFirstAndUnregisterRemovesThem) {
  EmptyDirectory dev;
  platform::media::registerMediaClasses();
  ASSERT_EQ(registerDevicesModule(kClasses, "/opt/vzdevices.so", dev.path.string()), S_OK);
  HRESULT hr = E_FAIL;
  const auto renderers = friendlyNames(CLSID_AudioRendererCategory, &hr);
  ASSERT_FALSE(renderers.empty());
  EXPECT_EQ(renderers.size(), listAlsaDevices(false).size() + 1);
  EXPECT_EQ(renderers.front(), u"Default Sound Output");
  EXPECT_TRUE(com::findClass(CLSID_VideoRenderer).has_value());

  ASSERT_EQ(unregisterDevicesModule(kClasses), S_OK);
  EXPECT_TRUE(friendlyNames(CLSID_AudioRendererCategory, &hr).empty());
  EXPECT_FALSE(com::findClass(CLSID_VideoRenderer).has_value());
}

}  // namespace
}  // namespace platform::devices
