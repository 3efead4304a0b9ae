// Marks the classes and functions that the Flockit library exports.
#pragma once

#define FLOCKIT_API __attribute__((visibility("default")))
