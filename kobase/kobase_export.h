// Marks the classes and functions that the core library exports; everything
// else stays hidden.
#pragma once

#define KO_API __attribute__((visibility("default")))
