/*
 * Base wrapper for source filters. It keeps a friendly name and presents all of the filter's own
 * property pages as a single page, whatever index is asked for. showPropertyPage asks the base
 * filter for its page list and opens every listed page together in one frame.
 */
#include "vzSourceFilter.h"

#include "property_page.h"
#include "src/com_helpers.h"

namespace {
const koString& sourcePageName() {
  static const koString name("Source Property Page");
  return name;
}
}  // namespace

vzSourceFilter::vzSourceFilter(const koString& friendlyName, const koString& name)
    : vzFilter(name), _friendlyName(friendlyName) {}

vzSourceFilter::vzSourceFilter(IBaseFilter* filter, const koString& friendlyName)
    : vzFilter(filter), _friendlyName(friendlyName) {
  // Overwrites the wrapper's name, so after this constructor the name and the friendly name are
  // the same.
  setName(friendlyName);
}

unsigned vzSourceFilter::getNumPropertyPages() const { return 1; }

const koString& vzSourceFilter::getPropertyPageName(unsigned) const { return sourcePageName(); }

bool vzSourceFilter::showPropertyPage(HWND owner, unsigned) {
  IBaseFilter* filter = getBaseFilter();
  if (!filter) return false;
  ISpecifyPropertyPages* specify = nullptr;
  if (FAILED(filter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify))) || !specify)
    return false;
  CAUUID pages{};
  HRESULT hr = specify->GetPages(&pages);
  if (SUCCEEDED(hr)) {
    IUnknown* object = filter;
    // The frame sits at 30, 30 relative to the owner, holds this one filter and every listed page,
    // opens on page 0, and blocks until the user closes it.
    hr = OleCreatePropertyFrame(owner, 30, 30, nullptr, 1, &object, pages.cElems, pages.pElems, 0, 0, nullptr);
    // The page list is freed only when GetPages succeeded, since only then was it filled.
    CoTaskMemFree(pages.pElems);
  }
  specify->Release();
  return SUCCEEDED(hr);
}
