// The plug-in module: the filter, its three property pages, and the filter's
// registration entry.
#include "class_registry.h"
#include "CCursorpinBasicPage.h"
#include "CCursorpinExtPage.h"
#include "CCursorpinFilter.h"
#include "CCursorpinUserDataPage.h"
#include "filter_factory.h"
#include "module.h"

namespace {

// Maps each class name and id to its factory: the filter through the media-base factory, the three
// property pages through the plain COM factory.
const platform::com::ClassEntry kClasses[] = {
    {"Cursorpin", CLSID_Cursorpin, &platform::mediabase::createInstance<CCursorpinFilter>},
    {"CursorpinProp", CLSID_CursorpinProp, &platform::com::createInstance<CCursorpinBasicPage>},
    {"CursorpinExtProp", CLSID_CursorpinExtProp, &platform::com::createInstance<CCursorpinExtPage>},
    {"CursorpinUserDataProp", CLSID_CursorpinUserDataProp, &platform::com::createInstance<CCursorpinUserDataPage>},
};

// Registers the filter with the value 0x200000 and one pin entry named Out whose media type GUIDs
// are null.
const platform::com::FilterInfo kFilters[] = {
    {CLSID_Cursorpin, "Kestova Pointer Position Capture", 0x200000,
     {{"Out", false, true, false, false, GUID_NULL, "", {{GUID_NULL, GUID_NULL}}}}},
};

}  // namespace

VZ_COM_MODULE(kClasses, kFilters)
