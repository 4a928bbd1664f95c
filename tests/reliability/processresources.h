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
