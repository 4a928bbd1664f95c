// SPDX-License-Identifier: MIT
#pragma once

#include "driver/ftstatus.h"

#include <cstdint>
#include <functional>
#include <optional>

// What the view shows of one module.
struct ShownModule {
    bool attached = true;
    bool open = false;
    // Unknown until set where nobody can ask the module.
    std::optional<std::uint32_t> baudRate;
    std::uint8_t bitMode = FT_BITMODE_RESET;
    // Bit n set: line Dn is an output.
    std::uint8_t directionMask = 0;
    // The levels of D0 to D7 (bit n: Dn), where known.
    std::optional<std::uint8_t> levels;
};

// Where the view takes its modules from: the simulated driver's, or the module a backend for
// real ones has open (ReadModule).
class ModuleSource {
public:
    ModuleSource() = default;
    ModuleSource(const ModuleSource &) = delete;
    ModuleSource &operator=(const ModuleSource &) = delete;
    virtual ~ModuleSource() = default;

    virtual int moduleCount() const = 0;
    virtual ShownModule shownModule(int index) const = 0;
    // Called whenever what a module shows may have changed; empty to stop.
    virtual void setObserver(std::function<void()> observer) = 0;
};
