/*
 * Wraps the audio mixer plug-in. It keeps the plug-in's control interface from construction until
 * the destructor releases it, and forwards the buffer size and the mixing state through ask and
 * tell.
 */
#include "vzSoundmergeFilter.h"

#include "IvzSoundmerge.h"
#include "src/com_helpers.h"

using graphery::ask;
using graphery::tell;

vzSoundmergeFilter::vzSoundmergeFilter(const koString& name) : vzFilter(name) {
  IBaseFilter* filter = nullptr;
  _soundmerge = graphery::createWithInterface<IvzSoundmerge>(CLSID_Soundmerge, filter);
  adoptFilter(filter);
}

vzSoundmergeFilter::~vzSoundmergeFilter() { graphery::safeRelease(_soundmerge); }

unsigned vzSoundmergeFilter::getBufferSize() const {
  // The zero is written as std::uint32_t{0}, which fixes the fallback's type as a 32-bit unsigned.
  return ask(_soundmerge, &IvzSoundmerge::getBufferSize, std::uint32_t{0});
}
void vzSoundmergeFilter::setBufferSize(unsigned bytes) { tell(_soundmerge, &IvzSoundmerge::setBufferSize, bytes); }
bool vzSoundmergeFilter::isMixing() const { return ask(_soundmerge, &IvzSoundmerge::isMixing, false); }
