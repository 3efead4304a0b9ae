/*
 * Creates the Bulgelens plug-in by class id, keeps its control interface beside the adopted
 * filter, and forwards each property through ask and tell. When that interface is null, ask and
 * tell fall back to a default.
 */
#include "vzBulgelensFilter.h"

#include "IvzBulgelens.h"
#include "src/com_helpers.h"

using graphery::ask;
using graphery::tell;

vzBulgelensFilter::vzBulgelensFilter(const koString& name) : vzFilter(name) {
  IBaseFilter* filter = nullptr;
  _bulgelens = graphery::createWithInterface<IvzBulgelens>(CLSID_Bulgelens, filter);
  adoptFilter(filter);
}

vzBulgelensFilter::~vzBulgelensFilter() { graphery::safeRelease(_bulgelens); }

int vzBulgelensFilter::getOutputVideoResolution() const {
  return ask(_bulgelens, &IvzBulgelens::getOutputVideoResolution, 0);
}
void vzBulgelensFilter::setOutputVideoResolution(int code) {
  tell(_bulgelens, &IvzBulgelens::setOutputVideoResolution, code);
}
int vzBulgelensFilter::getMask() const { return ask(_bulgelens, &IvzBulgelens::getMask, 0); }
void vzBulgelensFilter::setMask(int mask) { tell(_bulgelens, &IvzBulgelens::setMask, mask); }

void vzBulgelensFilter::getMaskSize(unsigned& width, unsigned& height) const {
  // The defaults 1, 1 remain when the plug-in is missing or the call writes nothing, so the caller
  // then gets a 1 by 1 mask. The ints are cast to unsigned as they stand.
  int w = 1, h = 1;
  if (_bulgelens) _bulgelens->getMaskSize(&w, &h);
  width = static_cast<unsigned>(w);
  height = static_cast<unsigned>(h);
}

void vzBulgelensFilter::setMaskSize(unsigned width, unsigned height) {
  tell(_bulgelens, &IvzBulgelens::setMaskSize, static_cast<int>(width), static_cast<int>(height));
}
