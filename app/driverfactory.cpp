#include "driverfactory.h"

#include "driver/simulateddriver.h"
#include "driver/tracingdriver.h"

DriverSelection makeDriver(const PanelOptions &options, QString *error) {
    DriverSelection selection;
    switch (options.driver) {
    case DriverKind::Simulated: {
        auto simulated = std::make_unique<SimulatedDriver>(options.modules);
        selection.simulated = simulated.get();
        selection.backend = std::move(simulated);
        break;
    }
    case DriverKind::Libftdi:
    case DriverKind::D2xx:
        if (error)
            *error = QStringLiteral("The %1 driver is not part of this build.")
                         .arg(driverName(options.driver));
        return {};
    }
    if (options.trace)
        selection.tracing = std::make_unique<TracingDriver>(*selection.backend);
    return selection;
}
