// The Outflux plug-in module: the four entry points over its class table.
#include "COutfluxFilter.h"

VZ_COM_MODULE(outfluxClasses(), outfluxFilters())
