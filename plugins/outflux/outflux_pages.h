// The four property pages of the multicast sender filter: communication,
// input media type, frame control and user data.
#pragma once

#include "unknown.h"

// Class-factory bodies of the pages (module table entries).
HRESULT createOutfluxComPage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT createOutfluxMediaPage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT createOutfluxFramePage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT createOutfluxUserPage(IUnknown* outer, REFIID riid, void** ppv);
