// The DV splitter: separates a DV stream into video and audio.
#pragma once

#include "vzFilter.h"

class GRAPHERY_API vzDVSplitterFilter : public vzFilter {
  KO_CLASS_INFO(vzDVSplitterFilter, vzFilter)

 public:
  // Creates the filter; the wrapper is invalid when that fails.
  explicit vzDVSplitterFilter(const koString& name);
};
