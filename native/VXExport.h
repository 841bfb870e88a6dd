#pragma once
// Marks a function of the library's C interface. Everything else in the library is hidden.
#define VX_EXPORT extern "C" __attribute__((visibility("default")))
