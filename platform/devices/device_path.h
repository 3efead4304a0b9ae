// The "DevicePath" a device filter gets from the enumerator's property bag.
#pragma once

#include <optional>
#include <string>

#include "device_interfaces.h"

namespace platform::devices {

// The path as 8-bit text (non-ASCII characters become '?'); nothing when absent.
std::optional<std::string> readDevicePath(IPropertyBag* bag, IErrorLog* log);

}  // namespace platform::devices
