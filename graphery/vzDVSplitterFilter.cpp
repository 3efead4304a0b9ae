/*
 * Creates the DV splitter by class id and hands it straight to adoptFilter. No control interface
 * is kept.
 */
#include "vzDVSplitterFilter.h"

#include "src/com_helpers.h"

namespace {
constexpr CLSID CLSID_DVSplitter = platform::com::guid("{4EB31670-9FC6-11CF-AF6E-00AA00B67A42}");
}  // namespace

vzDVSplitterFilter::vzDVSplitterFilter(const koString& name) : vzFilter(name) { adoptFilter(graphery::createFilter(CLSID_DVSplitter)); }
