// An audio renderer handed out by vzFilterEnumerator.
#pragma once

#include "vzFilter.h"

class GRAPHERY_API vzAudioRenderFilter : public vzFilter {
  KO_CLASS_INFO(vzAudioRenderFilter, vzFilter)

 public:
  const koString& getFriendlyName() const { return _friendlyName; }

 protected:
  friend class vzFilterEnumerator;
  // Adopts `filter`; the wrapper name is the friendly name.
  vzAudioRenderFilter(IBaseFilter* filter, const koString& friendlyName);

 private:
  koString _friendlyName;
};
