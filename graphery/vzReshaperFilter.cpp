/*
 * Wraps the reshaper plug-in through two interfaces taken at construction: the main one for
 * resolution and colour codes, and a frame-size interface queried from it for arbitrary output
 * sizes. Either pointer may be null, and calls through a null one are skipped by ask, tell or the
 * explicit checks. The destructor releases the frame-size interface before the main one.
 */
#include "vzReshaperFilter.h"

#include "IvzReshaper.h"
#include "src/com_helpers.h"

using graphery::ask;
using graphery::tell;

vzReshaperFilter::vzReshaperFilter(const koString& name) : vzFilter(name) {
  IBaseFilter* filter = nullptr;
  _reshaper = graphery::createWithInterface<IvzReshaper>(CLSID_Reshaper, filter);
  adoptFilter(filter);
  // The frame-size interface is optional; when the query fails it is set back to null, so
  // setOutputVideoSize and getActualOutputVideoSize do nothing beyond zeroing.
  if (_reshaper != nullptr &&
      FAILED(_reshaper->QueryInterface(IID_IvzReshaperFrameSize, reinterpret_cast<void**>(&_frameSize))))
    _frameSize = nullptr;
}

vzReshaperFilter::~vzReshaperFilter() {
  graphery::safeRelease(_frameSize);
  graphery::safeRelease(_reshaper);
}

int vzReshaperFilter::getInputVideoResolution() const { return ask(_reshaper, &IvzReshaper::getInputVideoResolution, 0); }
void vzReshaperFilter::setInputVideoResolution(int value) { tell(_reshaper, &IvzReshaper::setInputVideoResolution, value); }
int vzReshaperFilter::getInputVideoColor() const { return ask(_reshaper, &IvzReshaper::getInputVideoColor, 0); }
void vzReshaperFilter::setInputVideoColor(int value) { tell(_reshaper, &IvzReshaper::setInputVideoColor, value); }
int vzReshaperFilter::getOutputVideoResolution() const { return ask(_reshaper, &IvzReshaper::getOutputVideoResolution, 0); }
void vzReshaperFilter::setOutputVideoResolution(int value) { tell(_reshaper, &IvzReshaper::setOutputVideoResolution, value); }
int vzReshaperFilter::getActualInputVideoResolution() const { return ask(_reshaper, &IvzReshaper::getActualInputVideoResolution, 0); }
int vzReshaperFilter::getActualInputVideoColor() const { return ask(_reshaper, &IvzReshaper::getActualInputVideoColor, 0); }
int vzReshaperFilter::getActualOutputVideoResolution() const { return ask(_reshaper, &IvzReshaper::getActualOutputVideoResolution, 0); }

void vzReshaperFilter::setOutputVideoSize(int width, int height) {
  tell(_frameSize, &IvzReshaperFrameSize::setOutputVideoSize, width, height);
}

void vzReshaperFilter::getActualOutputVideoSize(int& width, int& height) const {
  // Zeroed first, so a missing frame-size interface, or a call that writes nothing, gives 0 x 0.
  width = height = 0;
  if (_frameSize != nullptr) _frameSize->getActualOutputVideoSize(&width, &height);
}
