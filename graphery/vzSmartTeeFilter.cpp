/*
 * Creates the system smart tee by its class id and hands it to vzFilter; no control interface is
 * kept.
 */
#include "vzSmartTeeFilter.h"

#include "src/com_helpers.h"

namespace {
constexpr CLSID CLSID_SmartTee = platform::com::guid("{CC58E280-8AA1-11D1-B3F1-00AA003761C5}");
}  // namespace

vzSmartTeeFilter::vzSmartTeeFilter(const koString& name) : vzFilter(name) { adoptFilter(graphery::createFilter(CLSID_SmartTee)); }
