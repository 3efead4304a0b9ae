// The smart tee: a capture output and a preview output from one input.
#pragma once

#include "vzFilter.h"

class GRAPHERY_API vzSmartTeeFilter : public vzFilter {
  KO_CLASS_INFO(vzSmartTeeFilter, vzFilter)

 public:
  // Creates the filter; the wrapper is invalid when that fails.
  explicit vzSmartTeeFilter(const koString& name);
};
