/*
 * Wraps the video extract plug-in. It keeps the plug-in's control interface from construction
 * until the destructor and forwards the output resolution code through ask and tell; a failed
 * creation leaves _videoExtract null.
 */
#include "vzVideoExtractFilter.h"

#include "IvzVideoExtract.h"
#include "src/com_helpers.h"

using graphery::ask;
using graphery::tell;

vzVideoExtractFilter::vzVideoExtractFilter(const koString& name) : vzFilter(name) {
  IBaseFilter* filter = nullptr;
  _videoExtract = graphery::createWithInterface<IvzVideoExtract>(CLSID_VideoExtract, filter);
  adoptFilter(filter);
}

vzVideoExtractFilter::~vzVideoExtractFilter() { graphery::safeRelease(_videoExtract); }

int vzVideoExtractFilter::getOutputVideoResolution() const { return ask(_videoExtract, &IvzVideoExtract::getOutputVideoResolution, 0); }
void vzVideoExtractFilter::setOutputVideoResolution(int value) { tell(_videoExtract, &IvzVideoExtract::setOutputVideoResolution, value); }
