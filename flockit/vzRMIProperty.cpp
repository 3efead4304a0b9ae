/*
 * Defines only the destructor out of line; every setting lives in the header.
 */
#include "vzRMIProperty.h"

vzRMIProperty::~vzRMIProperty() = default;
