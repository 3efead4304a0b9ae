// The five property pages of the multicast receiver filter: communication,
// output media type, frame statistics, rejection list, additional information.
#pragma once

#include "unknown.h"

HRESULT createInfluxComPage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT createInfluxMediaPage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT createInfluxFramePage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT createInfluxRejectPage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT createInfluxAddInfoPage(IUnknown* outer, REFIID riid, void** ppv);
