// libFuzzer target: the saved settings stream of every plug-in filter that
// keeps one (the receiver's is fuzzed with its receive path). The first byte
// picks the filter, the rest is the stream its Load reads. A stream it takes
// must save again, within the size it announces, and what it saves must load
// into a fresh filter that saves the same bytes. One sender serves every input.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "com_ptr.h"
#include "memory_stream.h"
#include "stream.h"
#include "unknown.h"
#include "IvzBulgelens.h"
#include "IvzCursorpin.h"
#include "IvzDigitalClock.h"
#include "IvzDrawCaption.h"
#include "IvzDrawFrame.h"
#include "IvzLayerblend.h"
#include "IvzLoudmeter.h"
#include "IvzLoudplot.h"
#include "IvzOutflux.h"
#include "IvzPointerMixer.h"
#include "IvzReshaper.h"
#include "IvzSoundmerge.h"
#include "IvzStillPicture.h"
#include "IvzVideoExtract.h"

namespace {

using platform::com::ComPtr;
using platform::com::MemoryStream;

[[noreturn]] void fail() { std::abort(); }

struct Filter {
  Filter(const char* path, const CLSID& id, bool one = false) : module(path), clsid(id), keep(one) {}
  const char* module;
  CLSID clsid;
  bool keep;  // one object for every input
  IClassFactory* factory = nullptr;
  ComPtr<IPersistStream> kept;
};

Filter gFilters[] = {
    {VZ_OUTFLUX_MODULE, CLSID_Outflux, true},           {VZ_CURSORPIN_MODULE, CLSID_Cursorpin},
    {VZ_LAYERBLEND_MODULE, CLSID_Layerblend},     {VZ_BULGELENS_MODULE, CLSID_Bulgelens},
    {VZ_INKSET_MODULE, CLSID_DrawCaption},        {VZ_INKSET_MODULE, CLSID_DrawFrame},
    {VZ_RESHAPER_MODULE, CLSID_Reshaper},         {VZ_LOUDMETER_MODULE, CLSID_Loudmeter},
    {VZ_LOUDPLOT_MODULE, CLSID_Loudplot},         {VZ_SOUNDMERGE_MODULE, CLSID_Soundmerge},
    {VZ_DIGITALCLOCK_MODULE, CLSID_DigitalClock}, {VZ_STILLPICTURE_MODULE, CLSID_StillPicture},
    {VZ_VIDEOEXTRACT_MODULE, CLSID_VideoExtract}, {VZ_POINTERMIXER_MODULE, CLSID_PointerMixer},
};

ComPtr<IPersistStream> make(Filter& filter) {
  if (filter.kept) return filter.kept;
  ComPtr<IPersistStream> persist;
  if (filter.factory->CreateInstance(nullptr, IID_IPersistStream, persist.putVoid()) != S_OK || !persist) fail();
  if (filter.keep) filter.kept = persist;
  return persist;
}

std::vector<uint8_t> save(IPersistStream* persist) {
  ComPtr<IStream> stream;
  stream.attach(MemoryStream::create());
  if (persist->Save(stream.get(), TRUE) != S_OK) fail();
  return static_cast<MemoryStream*>(stream.get())->bytes();
}

HRESULT load(IPersistStream* persist, std::vector<uint8_t> bytes) {
  ComPtr<IStream> stream;
  stream.attach(MemoryStream::create(std::move(bytes)));
  return persist->Load(stream.get());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (Filter& filter : gFilters) {
    void* module = dlopen(filter.module, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) fail();
    auto getClassObject = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(dlsym(module, "DllGetClassObject"));
    if (getClassObject == nullptr ||
        getClassObject(filter.clsid, IID_IClassFactory, reinterpret_cast<void**>(&filter.factory)) != S_OK)
      fail();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Filter& filter = gFilters[data[0] % std::size(gFilters)];
  ComPtr<IPersistStream> persist = make(filter);
  if (load(persist.get(), std::vector<uint8_t>(data + 1, data + size)) != S_OK) return 0;
  const std::vector<uint8_t> saved = save(persist.get());
  ULARGE_INTEGER max{};
  if (persist->GetSizeMax(&max) != S_OK || saved.size() > max.QuadPart) fail();
  ComPtr<IPersistStream> fresh = make(filter);
  if (load(fresh.get(), saved) != S_OK || save(fresh.get()) != saved) fail();
  return 0;
}
