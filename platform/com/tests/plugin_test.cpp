// A plug-in module registered, created by class id, used and unregistered.
#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "class_registry.h"
#include "com_object.h"
#include "com_ptr.h"
#include "memory_stream.h"
#include "module.h"
#include "property_page.h"
#include "runtime.h"
#include "settings_store.h"
#include "test_plugin.h"

namespace {

using namespace platform::com;
using platform::settings::Hive;
using platform::settings::Store;

// Each test starts with no class keys, loads the plug-in with local symbols and calls its
// DllRegisterServer, so class and filter records exist before the test body runs.
class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Store::instance().deleteKey(Hive::ClassesRoot, "CLSID");
    // RTLD_NOW makes unresolved symbols fail here rather than at a first call.
    _module = dlopen(VZ_COM_TEST_PLUGIN_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(_module, nullptr) << dlerror();
    ASSERT_EQ(entry<DllRegisterServerFunction>("DllRegisterServer")(), S_OK);
  }
  void TearDown() override {
    if (_module) dlclose(_module);
  }

  template <class F>
  F entry(const char* name) {
    auto f = reinterpret_cast<F>(dlsym(_module, name));
    EXPECT_NE(f, nullptr) << name;
    return f;
  }

  // A failed creation is recorded and yields an empty pointer, which callers check.
  static ComPtr<IVzTestObject> create() {
    ComPtr<IVzTestObject> object;
    EXPECT_EQ(CoCreateInstance(CLSID_VzTestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IVzTestObject,
                               object.putVoid()),
              S_OK);
    return object;
  }

  void* _module = nullptr;
};

TEST_F(PluginTest, RegisterServer_WritesClassAndFilterRecords) {
  const auto record = findClass(CLSID_VzTestObject);
  ASSERT_TRUE(record);
  // The record holds the plug-in's canonical absolute path.
  EXPECT_EQ(record->module, std::filesystem::canonical(VZ_COM_TEST_PLUGIN_MODULE));
  EXPECT_EQ(record->threadingModel, "Both");
  EXPECT_EQ(record->name, "VzTestObject");
  ASSERT_TRUE(findClass(CLSID_VzTestPage));

  const auto filters = enumerateFilters();
  ASSERT_EQ(filters.size(), 1u);
  const FilterInfo& f = filters[0];
  EXPECT_EQ(f.clsid, CLSID_VzTestObject);
  EXPECT_EQ(f.name, "Varzel Test Filter");
  EXPECT_EQ(f.merit, 0x200000u);
  ASSERT_EQ(f.pins.size(), 2u);
  EXPECT_EQ(f.pins[0].name, "Input");
  EXPECT_FALSE(f.pins[0].output);
  EXPECT_TRUE(f.pins[1].output);
  EXPECT_EQ(f.pins[1].mediaTypes, (std::vector<PinMediaType>{{kTestMajorType, GUID_NULL}}));
}

TEST_F(PluginTest, CreateByClassId_AnswersItsInterfacesAndRefusesOthers) {
  auto object = create();
  ASSERT_TRUE(object);
  // One identity whichever interface is asked.
  auto persist = object.as<IPersistStream>();
  auto pages = object.as<ISpecifyPropertyPages>();
  ASSERT_TRUE(persist && pages && object.as<IPersist>());
  EXPECT_EQ(object.as<IUnknown>().get(), persist.as<IUnknown>().get());
  EXPECT_EQ(object.as<IUnknown>().get(), pages.as<IUnknown>().get());

  CLSID clsid{};
  ASSERT_EQ(persist->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_VzTestObject);
  CAUUID list{};
  ASSERT_EQ(pages->GetPages(&list), S_OK);
  ASSERT_EQ(list.cElems, 1u);
  EXPECT_EQ(list.pElems[0], CLSID_VzTestPage);
  // The caller owns the returned array and frees it.
  CoTaskMemFree(list.pElems);

  // Preset to a non-null value so the test sees QueryInterface clear it on refusal.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(object->QueryInterface(IID_IStream, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

  ComPtr<IUnknown> page;
  EXPECT_EQ(CoCreateInstance(CLSID_VzTestPage, nullptr, CLSCTX_ALL, IID_IUnknown, page.putVoid()), S_OK);
  EXPECT_TRUE(page);
}

TEST_F(PluginTest, CreateRefusesAggregationAndNullOut) {
  auto outer = create();
  ComPtr<IUnknown> inner;
  // A non-null outer object is refused, and the out pointer stays empty.
  EXPECT_EQ(CoCreateInstance(CLSID_VzTestObject, outer.get(), CLSCTX_INPROC_SERVER, IID_IUnknown, inner.putVoid()),
            CLASS_E_NOAGGREGATION);
  EXPECT_FALSE(inner);
  EXPECT_EQ(CoCreateInstance(CLSID_VzTestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(PluginTest, ModuleIsLoadedOncePerProcess) {
  ULONG first = 0, second = 0;
  create()->getSerial(&first);
  create()->getSerial(&second);
  // Each loaded copy keeps its own counter, so consecutive serials show both objects came from one
  // copy.
  EXPECT_EQ(second, first + 1);  // both made by the same loaded copy
}

TEST_F(PluginTest, ReferenceCountHoldsAcrossThreads) {
  const auto canUnload = entry<DllCanUnloadNowFunction>("DllCanUnloadNow");
  // detach keeps the single reference without releasing it, so the object lives while threads run
  // and DllCanUnloadNow must say S_FALSE.
  IVzTestObject* object = create().detach();
  EXPECT_EQ(canUnload(), S_FALSE);
  std::vector<std::thread> threads;
  // Eight threads each make 20000 AddRef and Release pairs; any lost update would leave the count
  // off from 1.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([object] {
      for (int i = 0; i < 20000; ++i) {
        object->AddRef();
        object->Release();
      }
    });
  for (auto& t : threads) t.join();
  // AddRef answering 2 shows the count is back at 1; two Releases then reach 0, and with no live
  // objects the module may unload.
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(PluginTest, PersistenceRoundTripWritesTheStampFirst) {
  auto object = create();
  object->setValue(0xA1B2C3D4);
  object->setName("abc");
  auto persist = object.as<IPersistStream>();
  // setValue and setName marked the object dirty.
  EXPECT_EQ(persist->IsDirty(), S_OK);
  ULARGE_INTEGER max{};
  ASSERT_EQ(persist->GetSizeMax(&max), S_OK);
  // 24 bytes of stamp, 8 for value and length, and up to 32 name bytes give 64.
  EXPECT_EQ(max.QuadPart, 24u + 8u + kTestNameMax);

  ComPtr<MemoryStream> saved;
  saved.attach(MemoryStream::create());
  // Saving with TRUE clears the dirty flag.
  ASSERT_EQ(persist->Save(saved.get(), TRUE), S_OK);
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  const std::vector<std::uint8_t> expected = {
      '0', 0, '0', 0, '0', 0, '0', 0, '0', 0, '0', 0, '0', 0, '0', 0, '0', 0, '0', 0, '1', 0, ' ', 0,  // stamp
      0xD4, 0xC3, 0xB2, 0xA1, 3, 0, 0, 0, 'a', 'b', 'c'};
  EXPECT_EQ(saved->bytes(), expected);
  EXPECT_LE(saved->bytes().size(), max.QuadPart);

  // A second object reads the saved bytes and must end up with the same value and name.
  auto copy = create();
  ComPtr<MemoryStream> in;
  in.attach(MemoryStream::create(saved->bytes()));
  ASSERT_EQ(copy.as<IPersistStream>()->Load(in.get()), S_OK);
  DWORD value = 0;
  char name[kTestNameMax + 1];
  copy->getValue(&value);
  copy->getName(name, sizeof name);
  EXPECT_EQ(value, 0xA1B2C3D4u);
  EXPECT_STREQ(name, "abc");
}

TEST_F(PluginTest, LoadOfDamagedSettingsFailsAndKeepsTheObject) {
  auto object = create();
  object->setValue(5);
  ComPtr<MemoryStream> saved;
  saved.attach(MemoryStream::create());
  ASSERT_EQ(object.as<IPersistStream>()->Save(saved.get(), FALSE), S_OK);
  // With an empty name the saved form is 32 bytes: 24 of stamp, 4 of value, 4 of length.
  const auto good = saved->bytes();

  auto cut = [&](size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + n); };
  auto hugeName = good;
  hugeName[28] = 0xFF;  // name length far beyond the limit
  // Cuts inside the stamp, right after it, inside the value and inside the length; in hugeName the
  // length field's low byte, at offset 28, becomes 0xFF, so 255 exceeds kTestNameMax.
  const std::vector<std::uint8_t> cases[] = {cut(0), cut(23), cut(24), cut(27), cut(31), hugeName};
  for (const auto& bytes : cases) {
    auto target = create();
    ComPtr<MemoryStream> in;
    in.attach(MemoryStream::create(bytes));
    EXPECT_TRUE(FAILED(target.as<IPersistStream>()->Load(in.get()))) << bytes.size();
    DWORD value = 1;
    target->getValue(&value);
    // Every failure leaves the fresh object's value at its default 0.
    EXPECT_EQ(value, 0u);
  }
}

TEST_F(PluginTest, UnregisterServer_RemovesEverything) {
  // DllUnregisterServer takes no arguments, like DllRegisterServer, so the same function type is
  // used.
  ASSERT_EQ(entry<DllRegisterServerFunction>("DllUnregisterServer")(), S_OK);
  EXPECT_FALSE(findClass(CLSID_VzTestObject));
  EXPECT_FALSE(findClass(CLSID_VzTestPage));
  EXPECT_TRUE(enumerateFilters().empty());
  ComPtr<IUnknown> object;
  EXPECT_EQ(CoCreateInstance(CLSID_VzTestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.putVoid()),
            REGDB_E_CLASSNOTREG);
}

TEST_F(PluginTest, DamagedRegistrationsGiveErrorsNotCrashes) {
  constexpr CLSID kBroken = guid("{5D0F8E47-2B8C-4E0B-9F4C-0B8E3E7D8A11}");
  // The process id in the name keeps concurrent test runs apart.
  const auto textFile = std::filesystem::temp_directory_path() / ("vz_com_not_a_module_" + std::to_string(getpid()));
  std::ofstream(textFile) << "not a shared object\n";
  struct Case {
    const char* what;
    std::string module;
    HRESULT expected;
  } cases[] = {
      {"unknown class id", "", REGDB_E_CLASSNOTREG},
      {"relative path", "libvz_com_test_plugin.so", REGDB_E_CLASSNOTREG},
      {"missing file", "/nonexistent/vz_plugin.so", HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
      {"directory", std::filesystem::temp_directory_path().string(), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
      {"not a shared object", textFile.string(), HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT)},
      {"no entry points", VZ_COM_TEST_NO_ENTRY_MODULE, HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)},
      {"module without the class", VZ_COM_TEST_PLUGIN_MODULE, CLASS_E_CLASSNOTAVAILABLE},
  };
  for (const Case& c : cases) {
    // Clearing first means the empty-module case really finds no record.
    unregisterClass(kBroken);
    if (!c.module.empty()) {
      ASSERT_EQ(registerClass(kBroken, "Broken", c.module), S_OK);
    }
    // Preset so each case shows the out pointer cleared on failure.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kBroken, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), c.expected) << c.what;
    EXPECT_EQ(object, nullptr) << c.what;
  }
  // A class key whose server key is missing.
  unregisterClass(kBroken);
  // A class key with only a Name value still counts as unregistered.
  Store::instance().writeString(Hive::ClassesRoot, "CLSID\\" + toString(kBroken), "Name", "Broken");
  ComPtr<IUnknown> object;
  EXPECT_EQ(CoCreateInstance(kBroken, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.putVoid()),
            REGDB_E_CLASSNOTREG);
  std::filesystem::remove(textFile);
}

// Defined in the test program, not the plug-in, so only a local registration makes it creatable.
class LocalObject final : public ComObject<IPersist> {
 public:
  HRESULT GetClassID(CLSID* clsid) override {
    *clsid = GUID_NULL;
    return S_OK;
  }
};

class LocalFactory final : public ComObject<IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    return createInstance<LocalObject>(outer, riid, ppv);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

TEST(LocalClass, CreatableUntilRevoked) {
  constexpr CLSID kLocal = guid("{7A0D6C55-90B1-4C62-8E9D-3F2B5A7C1D20}");
  ComPtr<LocalFactory> factory;
  factory.attach(new LocalFactory);
  factory->AddRef();
  // The cookie returned here is what revokes the registration.
  const DWORD cookie = registerLocalClass(kLocal, factory.get());
  ComPtr<IPersist> object;
  EXPECT_EQ(CoCreateInstance(kLocal, nullptr, CLSCTX_INPROC_SERVER, IID_IPersist, object.putVoid()), S_OK);
  EXPECT_TRUE(object);
  revokeLocalClass(cookie);
  // Once revoked, the class is unknown again, with no registry entry ever written.
  EXPECT_EQ(CoCreateInstance(kLocal, nullptr, CLSCTX_INPROC_SERVER, IID_IPersist, object.putVoid()),
            REGDB_E_CLASSNOTREG);
}

TEST(Runtime, InitialiseCountsPerThread) {
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  // A second initialisation on the same thread answers S_FALSE, whatever the threading flag.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  std::thread([] {
    // Another thread has its own count, so its first initialisation answers S_OK.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
  }).join();
  CoUninitialize();
  CoUninitialize();
  // Two initialisations are matched by two calls; the third is extra.
  CoUninitialize();  // one too many does no harm
  EXPECT_EQ(threadInitCount(), 0u);
  // With the count back at 0, initialising answers S_OK again.
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

TEST(PageList, AnswersTheIdsInOrderOrNoArray) {
  constexpr CLSID a = guid("{00000001-0000-0000-0000-000000000000}");
  constexpr CLSID b = guid("{00000002-0000-0000-0000-000000000000}");
  // Preset with a count and a non-null pointer to check that both are overwritten.
  CAUUID pages{99, reinterpret_cast<GUID*>(&pages)};
  // An empty list gives a count of 0 and no array at all.
  ASSERT_EQ(pageList(&pages, {}), S_OK);
  EXPECT_EQ(pages.cElems, 0u);
  EXPECT_EQ(pages.pElems, nullptr);

  // Order and duplicates are kept as given.
  ASSERT_EQ(pageList(&pages, {b, a, b}), S_OK);
  ASSERT_EQ(pages.cElems, 3u);
  EXPECT_EQ(pages.pElems[0], b);
  EXPECT_EQ(pages.pElems[1], a);
  EXPECT_EQ(pages.pElems[2], b);
  CoTaskMemFree(pages.pElems);

  // A null out structure answers E_POINTER.
  EXPECT_EQ(pageList(nullptr, {a}), E_POINTER);
}

}  // namespace
