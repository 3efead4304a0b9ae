// Every declaration of the media layer's interfaces.
#pragma once

#include "clock_event.h"
#include "device_interfaces.h"
#include "filter_interfaces.h"
#include "graph_interfaces.h"
#include "media_errors.h"
#include "media_types.h"
