// SPDX-License-Identifier: MIT
#include "driverfactory.h"

#include "driver/simulateddriver.h"
#include "driver/tracingdriver.h"

DriverSelection makeDriver(const PanelOptions &options, QString *error) {
    DriverSelection selection;
    selection.backend = options.driver->make(options, error);
    if (!selection.backend)
        return {};
    // The cast gives null for a backend of another type, so simulated follows from the object
    // itself and not from the name chosen on the command line.
    selection.simulated = dynamic_cast<SimulatedDriver *>(selection.backend.get());
    if (options.trace)
        selection.tracing = std::make_unique<TracingDriver>(*selection.backend);
    return selection;
}
