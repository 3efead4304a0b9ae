/*
 * Out-of-line destructor of the abstract thread body.
 */
#include "koThreadHandler.h"

koThreadHandler::~koThreadHandler() = default;
