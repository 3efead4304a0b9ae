// The wrapper of a source filter (capture device, file source, clock, still
// picture): adds the friendly name users see and the filter's own pages.
#pragma once

#include "types.h"
#include "vzFilter.h"

class GRAPHERY_API vzSourceFilter : public vzFilter {
  KO_CLASS_INFO(vzSourceFilter, vzFilter)

 public:
  const koString& getFriendlyName() const { return _friendlyName; }

  // Always 1: all of the filter's pages are shown together.
  virtual unsigned getNumPropertyPages() const;
  // "Source Property Page", whatever the index.
  virtual const koString& getPropertyPageName(unsigned index) const;
  // Shows the filter's pages in one modal frame; false when the filter has
  // no pages or the frame could not be shown. The index is not used.
  virtual bool showPropertyPage(HWND owner, unsigned index);

 protected:
  vzSourceFilter(const koString& friendlyName, const koString& name);
  // Adopts `filter` (see vzFilter); both names are `friendlyName`.
  vzSourceFilter(IBaseFilter* filter, const koString& friendlyName);

 private:
  koString _friendlyName;
};
