#pragma once

#include <cstdint>

// What the test process holds right now, read from /proc/self: to show that repeating an
// operation does not make it grow.
struct ProcessResources {
    int openFileDescriptors = 0;
    std::int64_t residentBytes = 0;

    static ProcessResources now();
};
