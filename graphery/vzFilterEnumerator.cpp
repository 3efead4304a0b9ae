/*
 * Turns one device category into a stream of wrapped filters. The constructor maps the category to
 * its class id, opens the system device enumerator and keeps a moniker list. nextFilter then reads
 * each moniker's friendly name, binds it to a filter and wraps it by category, while reset rewinds
 * the same list. When any step of opening fails, _monikers stays null and every later call yields
 * nothing.
 */
#include "vzFilterEnumerator.h"

#include "media_classes.h"
#include "src/com_helpers.h"
#include "vzAudioRenderFilter.h"
#include "vzCaptureFilter.h"
#include "vzEncoderFilter.h"

using graphery::safeRelease;

namespace {

const CLSID* categoryId(int category) {
  switch (category) {
    case vzFilterEnumerator::VideoInputDeviceCategory: return &CLSID_VideoInputDeviceCategory;
    case vzFilterEnumerator::VideoCompressorCategory: return &CLSID_VideoCompressorCategory;
    case vzFilterEnumerator::AudioInputDeviceCategory: return &CLSID_AudioInputDeviceCategory;
    case vzFilterEnumerator::AudioCompressorCategory: return &CLSID_AudioCompressorCategory;
    case vzFilterEnumerator::AudioRendererCategory: return &CLSID_AudioRendererCategory;
    // An unknown category leaves the enumerator without a moniker list.
    default: return nullptr;
  }
}

// The device's "FriendlyName"; false when the bag or the name cannot be read.
bool friendlyNameOf(IMoniker* moniker, koString& name) {
  IPropertyBag* bag = nullptr;
  if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag))) || !bag)
    return false;
  VARIANT value;
  // The variant must be initialised before Read fills it, and VariantClear frees the string it
  // holds on every path.
  VariantInit(&value);
  const bool read = SUCCEEDED(bag->Read(u"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR;
  if (read) name = graphery::fromWide(value.bstrVal);
  VariantClear(&value);
  bag->Release();
  return read && !name.isEmpty();
}

}  // namespace

vzFilterEnumerator::vzFilterEnumerator(CategoryEnum category) : _category(category) {
  const CLSID* id = categoryId(category);
  if (!id) return;
  platform::media::registerMediaClasses();
  void* devices = nullptr;
  if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum, &devices)) ||
      !devices)
    return;
  _deviceEnumerator = static_cast<ICreateDevEnum*>(devices);
  // Anything but S_OK counts as unavailable, including S_FALSE for a category with no devices.
  if (_deviceEnumerator->CreateClassEnumerator(*id, &_monikers, 0) != S_OK || !_monikers) {
    _monikers = nullptr;
    safeRelease(_deviceEnumerator);
  }
}

vzFilterEnumerator::~vzFilterEnumerator() {
  safeRelease(_monikers);
  safeRelease(_deviceEnumerator);
}

bool vzFilterEnumerator::nextFilter(koObjectPtr<vzFilter>& out) {
  out = nullptr;
  if (!_monikers) return false;
  IMoniker* moniker = nullptr;
  while (_monikers->Next(1, &moniker, nullptr) == S_OK && moniker) {
    koString name;
    IBaseFilter* filter = nullptr;
    if (friendlyNameOf(moniker, name) && name != "Audio Source") {
      void* object = nullptr;
      if (SUCCEEDED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, &object))) filter = static_cast<IBaseFilter*>(object);
    }
    safeRelease(moniker);
    if (!filter) continue;  // skipped: the next device may still serve
    // The category here is always one of the five listed, since an unknown one never got a moniker
    // list. The new wrapper adopts filter's reference.
    switch (_category) {
      case VideoInputDeviceCategory:
      case AudioInputDeviceCategory: out = new vzCaptureFilter(filter, name); break;
      case VideoCompressorCategory:
      case AudioCompressorCategory: out = new vzEncoderFilter(filter, name); break;
      case AudioRendererCategory: out = new vzAudioRenderFilter(filter, name); break;
    }
    return true;
  }
  return false;
}

void vzFilterEnumerator::reset() {
  if (_monikers) _monikers->Reset();
}
