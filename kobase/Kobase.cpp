/*
 * Both the start and the stop of the core library do nothing but report success.
 */
#include "Kobase.h"

bool Kobase::initialize() { return true; }

bool Kobase::shutdown() { return true; }
