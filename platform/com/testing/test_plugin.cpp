// A plug-in module for the tests: one persistent object with a filter entry
// and one plain class.
#include "test_plugin.h"

#include <atomic>
#include <cstring>
#include <string>

#include "com_object.h"
#include "module.h"
#include "persist_stream_base.h"
#include "property_page.h"
#include "runtime.h"
#include "stream_io.h"

namespace {

using namespace platform::com;

// Shared by every TestObject in this loaded copy of the module; being atomic, objects created on
// different threads still get distinct serials, the first being 1.
std::atomic<ULONG> serials{0};

class TestObject final : public ComObject<IVzTestObject, PersistStreamBase, ISpecifyPropertyPages> {
 public:
  HRESULT getSerial(ULONG* serial) override {
    *serial = _serial;
    return S_OK;
  }
  HRESULT getValue(DWORD* value) override {
    *value = _value;
    return S_OK;
  }
  HRESULT setValue(DWORD value) override {
    _value = value;
    SetDirty(true);
    return S_OK;
  }
  HRESULT getName(char* buffer, ULONG size) override {
    if (size == 0) return E_INVALIDARG;
    // Copies at most size - 1 bytes and always ends with a zero: a 4-byte buffer with the name
    // "abcdef" gets "abc" and a terminator.
    const size_t n = std::min<size_t>(_name.size(), size - 1);
    std::memcpy(buffer, _name.data(), n);
    buffer[n] = 0;
    return S_OK;
  }
  HRESULT setName(const char* name) override {
    // A null name clears it; longer names are cut to kTestNameMax bytes, the same bound
    // ReadFromStream enforces on load.
    _name.assign(name ? name : "");
    if (_name.size() > kTestNameMax) _name.resize(kTestNameMax);
    SetDirty(true);
    return S_OK;
  }

  HRESULT GetClassID(CLSID* clsid) override {
    if (clsid == nullptr) return E_POINTER;
    *clsid = CLSID_VzTestObject;
    return S_OK;
  }

  HRESULT GetPages(CAUUID* pages) override { return platform::com::pageList(pages, {CLSID_VzTestPage}); }

 protected:
  // Value (4), name length (4), name bytes.
  HRESULT WriteToStream(IStream* stream) override {
    HRESULT hr = writeLE(stream, _value);
    if (SUCCEEDED(hr)) hr = writeLE(stream, static_cast<DWORD>(_name.size()));
    if (SUCCEEDED(hr)) hr = writeBytes(stream, _name.data(), static_cast<ULONG>(_name.size()));
    return hr;
  }
  HRESULT ReadFromStream(IStream* stream) override {
    // Fields are read into locals and stored only after every read succeeds, so a failed Load
    // leaves the object's value and name unchanged.
    DWORD value = 0, length = 0;
    HRESULT hr = readLE(stream, &value);
    if (SUCCEEDED(hr)) hr = readLE(stream, &length);
    if (FAILED(hr)) return hr;
    // The length is checked before reading, so the fixed buffer always holds it.
    if (length > kTestNameMax) return E_FAIL;
    char name[kTestNameMax];
    hr = readBytes(stream, name, length);
    if (FAILED(hr)) return hr;
    _value = value;
    _name.assign(name, length);
    return S_OK;
  }
  // Value and length take 4 bytes each, plus at most kTestNameMax name bytes; plugin_test expects
  // GetSizeMax to report 24 more than this.
  int SizeMax() override { return 8 + kTestNameMax; }
  DWORD GetSoftwareVersion() override { return 1; }

 private:
  const ULONG _serial = ++serials;
  DWORD _value = 0;
  std::string _name;
};

// Has nothing beyond IUnknown; it is registered so the page id that GetPages lists can be created.
class TestPage final : public ComObject<IUnknown> {};

const ClassEntry kClasses[] = {
    {"VzTestObject", CLSID_VzTestObject, &createInstance<TestObject>},
    {"VzTestPage", CLSID_VzTestPage, &createInstance<TestPage>},
};

// One filter under TestObject's class id, with an input and an output pin each taking
// kTestMajorType with any subtype; plugin_test reads these back after DllRegisterServer.
const FilterInfo kFilters[] = {
    {CLSID_VzTestObject,
     "Varzel Test Filter",
     0x200000,
     {{"Input", false, false, false, false, GUID_NULL, "", {{kTestMajorType, GUID_NULL}}},
              {"Output", false, true, false, false, GUID_NULL, "", {{kTestMajorType, GUID_NULL}}}}},
};

}  // namespace

VZ_COM_MODULE(kClasses, kFilters)
