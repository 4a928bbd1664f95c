// SPDX-License-Identifier: MIT
#include "simulatedmodules.h"

#include "driver/simulated/simulateddriver.h"

// Translates the simulated driver's modules into what the view draws, built afresh on each call,
// so no copy here can go stale.
int SimulatedModules::moduleCount() const {
    return m_driver.moduleCount();
}

ShownModule SimulatedModules::shownModule(int index) const {
    const VirtualModule &module = m_driver.module(index);
    ShownModule shown;
    shown.attached = module.attached;
    shown.open = module.open;
    shown.baudRate = module.baudRate;
    shown.bitMode = module.bitMode;
    shown.directionMask = module.directionMask;
    // An unplugged module leaves levels empty, which reads as unknown rather than as eight zeros.
    if (module.attached)
        shown.levels = module.lineLevels();
    return shown;
}

void SimulatedModules::setObserver(std::function<void()> observer) {
    m_driver.setObserver(std::move(observer));
}
