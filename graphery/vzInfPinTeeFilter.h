// The infinite-pin tee: copies its input to any number of outputs.
#pragma once

#include "vzFilter.h"

class GRAPHERY_API vzInfPinTeeFilter : public vzFilter {
  KO_CLASS_INFO(vzInfPinTeeFilter, vzFilter)

 public:
  // Creates the filter; the wrapper is invalid when that fails.
  explicit vzInfPinTeeFilter(const koString& name);
};
