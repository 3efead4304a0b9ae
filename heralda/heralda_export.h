// Marks the classes and functions that the Heralda library exports.
#pragma once

#define HERALDA_API __attribute__((visibility("default")))
