// The Influx plug-in module: the four entry points over its class table.
#include "influxfilter.h"

VZ_COM_MODULE(influxClasses(), influxFilters())
