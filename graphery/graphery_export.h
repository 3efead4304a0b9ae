// Marks the classes and functions the filter graph library exports;
// everything else stays hidden.
#pragma once

#define GRAPHERY_API __attribute__((visibility("default")))
