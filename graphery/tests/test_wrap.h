// Wraps a filter made in a test the way the graph manager wraps found ones.
#pragma once

#include "com_ptr.h"
#include "koObjectPtr.h"
#include "vzFilter.h"

namespace graphery::testing {

class WrappedFilter : public vzFilter {
 public:
  // Adds the reference the wrapper adopts.
  WrappedFilter(IBaseFilter* filter, const char* name) : vzFilter(filter) {
    if (filter) filter->AddRef();
    setName(name);
  }
  using vzFilter::getInputPin;
  using vzFilter::getOutputPin;
};

template <class T>
koObjectPtr<WrappedFilter> wrap(const platform::com::ComPtr<T>& filter, const char* name) {
  return koObjectPtr<WrappedFilter>(new WrappedFilter(filter.get(), name));
}

}  // namespace graphery::testing
