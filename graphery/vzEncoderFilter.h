// An encoder (video or audio compressor) handed out by vzFilterEnumerator.
#pragma once

#include "vzFilter.h"

class GRAPHERY_API vzEncoderFilter : public vzFilter {
  KO_CLASS_INFO(vzEncoderFilter, vzFilter)

 public:
  const koString& getFriendlyName() const { return _friendlyName; }

 protected:
  friend class vzFilterEnumerator;
  // Adopts `filter`; the wrapper name is the friendly name.
  vzEncoderFilter(IBaseFilter* filter, const koString& friendlyName);

 private:
  koString _friendlyName;
};
