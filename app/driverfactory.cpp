#include "driverfactory.h"

#include "driver/d2xxdriver.h"
#include "driver/simulateddriver.h"
#include "driver/tracingdriver.h"

#ifdef ORVANT_HAVE_LIBFTDI
#include "driver/libftdidriver.h"
#endif

DriverSelection makeDriver(const PanelOptions &options, [[maybe_unused]] QString *error) {
    DriverSelection selection;
    switch (options.driver) {
    case DriverKind::Simulated: {
        auto simulated = std::make_unique<SimulatedDriver>(options.modules);
        selection.simulated = simulated.get();
        selection.backend = std::move(simulated);
        break;
    }
    case DriverKind::Libftdi:
#ifdef ORVANT_HAVE_LIBFTDI
        selection.backend = std::make_unique<LibftdiDriver>();
        break;
#else
        if (error)
            *error = QStringLiteral("The libftdi driver is not part of this build (libftdi1 was "
                                    "not found when it was built); try --driver d2xx.");
        return {};
#endif
    case DriverKind::D2xx:
        // A missing vendor library is reported by the backend; the panel still starts.
        selection.backend = std::make_unique<D2xxDriver>();
        break;
    }
    if (options.trace)
        selection.tracing = std::make_unique<TracingDriver>(*selection.backend);
    return selection;
}
