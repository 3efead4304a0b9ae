/*
 * Wraps an enumerated encoder, naming it after its friendly name.
 */
#include "vzEncoderFilter.h"

vzEncoderFilter::vzEncoderFilter(IBaseFilter* filter, const koString& friendlyName)
    : vzFilter(filter), _friendlyName(friendlyName) {
  setName(friendlyName);
}
