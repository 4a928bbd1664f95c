// SPDX-License-Identifier: MIT
#pragma once

#include "modulesource.h"

class SimulatedDriver;

// The simulated driver's modules as the view shows them, as the chip holds them.
class SimulatedModules final : public ModuleSource {
public:
    explicit SimulatedModules(SimulatedDriver &driver)
        : m_driver(driver) {}

    int moduleCount() const override;
    ShownModule shownModule(int index) const override;
    void setObserver(std::function<void()> observer) override;

private:
    SimulatedDriver &m_driver;
};
