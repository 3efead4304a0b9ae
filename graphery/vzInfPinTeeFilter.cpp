/*
 * Creates the filter of the class ID below and hands it to the base wrapper through adoptFilter.
 */
#include "vzInfPinTeeFilter.h"

#include "src/com_helpers.h"

namespace {
constexpr CLSID CLSID_InfTee = platform::com::guid("{F8388A40-D5BB-11D0-BE5A-0080C706568E}");
}  // namespace

vzInfPinTeeFilter::vzInfPinTeeFilter(const koString& name) : vzFilter(name) { adoptFilter(graphery::createFilter(CLSID_InfTee)); }
