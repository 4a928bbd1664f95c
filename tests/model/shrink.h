// SPDX-License-Identifier: MIT
#pragma once

#include "modelstep.h"

#include <functional>

// Delta debugging: the shortest sequence found, by leaving out runs of steps and then single
// steps, for which fails() still holds. fails(failing) must hold on entry.
ModelSequence shrinkSequence(ModelSequence failing,
                             const std::function<bool(const ModelSequence &)> &fails);
