/*
 * Adopts a given audio renderer and keeps its friendly name as the wrapper name.
 */
#include "vzAudioRenderFilter.h"

vzAudioRenderFilter::vzAudioRenderFilter(IBaseFilter* filter, const koString& friendlyName)
    : vzFilter(filter), _friendlyName(friendlyName) {
  setName(friendlyName);
}
