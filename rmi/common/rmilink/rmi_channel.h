// The remote-invocation channel that the stubs and skeletons are built on.
#pragma once

#include "vzInvokeData.h"
#include "vzRMIProperty.h"
#include "vzRemoteInterface.h"
#include "vzRemoteObject.h"
