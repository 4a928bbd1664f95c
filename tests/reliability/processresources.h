// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// What the test process holds right now, read from /proc/self (on Windows: its handle count
// and working set): to show that repeating an operation does not make it grow.
struct ProcessResources {
    int openFileDescriptors = 0;
    std::int64_t residentBytes = 0;

    static ProcessResources now();
};

// An endurance run: the resources before and after the measured cycles, and the first trouble
// a cycle reported (empty when there was none).
struct CycleRun {
    ProcessResources before;
    ProcessResources after;
    QString trouble;
};

// Runs cycle warmUp times, then cycles times between two readings of the process's resources;
// stops at the first cycle that reports trouble. cycle gets the cycle's number and returns an
// empty string, or what went wrong.
CycleRun runCycles(int warmUp, int cycles, const std::function<QString(int)> &cycle);

// Empty when resident memory grew by at most tolerance bytes, else by how much it grew.
QString memoryGrowthBeyond(const CycleRun &run, std::int64_t tolerance);

// Prints the run's resident memory and descriptors with the test's output.
void reportResources(const CycleRun &run);

// What an endurance run may leave behind.
struct EnduranceLimits {
    // Resident memory the allocator may keep (its slack). Under AddressSanitizer endurance
    // tests run without its quarantine of freed blocks (see reliability.cmake), which would
    // otherwise grow to hundreds of megabytes.
    std::int64_t memoryTolerance = std::int64_t(1) << 20;
    // Memory a fake keeps on purpose, asked once the cycles have run; may be empty.
    std::function<std::int64_t()> keptOnPurpose;
    // Open descriptors that may come and go beside the test's own (a preload's files).
    int descriptorSlack = 0;
};

// The endurance run of the fault tests: 200 cycles to warm up, then 10,000 between two
// readings of the process's resources, and the verdict. Fails the running test function at
// the first cycle that reports trouble, or when descriptors or memory grew beyond limits;
// call it last. cycle gets the cycle's number and returns an empty string, or what went
// wrong.
void verifyEndurance(const std::function<QString(int)> &cycle, const EnduranceLimits &limits = {});
