// The Influx plug-in module: the four entry points over its class table.
#include "CInfluxFilter.h"

VZ_COM_MODULE(influxClasses(), influxFilters())
