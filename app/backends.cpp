// SPDX-License-Identifier: MIT
#include "backends.h"

#include "driver/calltrace.h"
#include "driver/d2xx/d2xxdriver.h"
#include "driver/observeddriver.h"
#include "driver/simulated/simulateddriver.h"

#ifdef ORVANT_HAVE_LIBFTDI
#include "driver/libftdi/givebackwatch.h"
#include "driver/libftdi/libftdidriver.h"
#endif

#include <algorithm>
#include <array>

namespace {

// A backend that is not the simulated one.
DriverSelection hardware(std::unique_ptr<Driver> backend) {
    // simulated and observed stay null here: the first tells callers that there are no virtual
    // modules to view, the second is filled in by makeDriver.
    DriverSelection selection;
    selection.backend = std::move(backend);
    return selection;
}

DriverSelection makeSimulated(int modules, QString * /*error*/) {
    auto simulated = std::make_unique<SimulatedDriver>(modules);
    DriverSelection selection;
    // Taken before the move, while the pointer still has the simulated type. Moving the unique_ptr
    // leaves the object where it is, so this pointer stays good as long as backend owns it.
    selection.simulated = simulated.get();
    selection.backend = std::move(simulated);
    return selection;
}

DriverSelection makeLibftdi(int /*modules*/, [[maybe_unused]] QString *error) {
#ifdef ORVANT_HAVE_LIBFTDI
    return hardware(std::make_unique<LibftdiDriver>());
#else
    // A caller may pass null when it does not want the text.
    if (error)
        *error = QStringLiteral("The libftdi driver is not part of this build (libftdi1 was "
                                "not found when it was built); try --driver d2xx.");
    // The null backend is what makeDriver recognises as failure.
    return {};
#endif
}

DriverSelection makeD2xx(int /*modules*/, QString * /*error*/) {
    // A missing vendor library is reported by the backend; the panel still starts.
    return hardware(std::make_unique<D2xxDriver>());
}

// Exists in every build so that the table below can name it; without libftdi it does nothing.
void startGiveBackWatch() {
#ifdef ORVANT_HAVE_LIBFTDI
    GiveBackWatch::start();
#endif
}

// The libftdi row stays in a build without the library: the name is then still found, and
// makeLibftdi explains the failure instead of the name being unknown.
constexpr std::array Backends = {
    Backend{"simulated", "virtual modules, no hardware", true, makeSimulated, nullptr},
    Backend{"libftdi", "libftdi1 over libusb", false, makeLibftdi, startGiveBackWatch},
    Backend{"d2xx", "the vendor's D2XX library", false, makeD2xx, nullptr},
};

} // namespace

// The table lives as long as the program, so pointers to its rows, such as PanelOptions::driver,
// stay valid.
std::span<const Backend> backends() {
    return Backends;
}

const Backend &defaultBackend() {
    // The vendor library on Windows, libftdi1 elsewhere.
#ifdef Q_OS_WIN
    return *findBackend(u"d2xx");
#else
    // Dereferenced without a check: the table must keep a row of exactly this name.
    return *findBackend(u"libftdi");
#endif
}

// The comparison is exact and respects case: "d2xx" finds its row, "D2XX" gives null.
const Backend *findBackend(QStringView name) {
    const auto found = std::find_if(Backends.begin(), Backends.end(), [&](const Backend &backend) {
        return name == QLatin1StringView(backend.name);
    });
    return found == Backends.end() ? nullptr : &*found;
}

// These are defined here because the header only declares ObservedDriver and CallTrace, and a
// unique_ptr needs the complete type to delete its object.
DriverSelection::DriverSelection() = default;
DriverSelection::DriverSelection(DriverSelection &&) noexcept = default;
DriverSelection::~DriverSelection() = default;

// Needs a selection that makeDriver returned with a backend; what a Backend's make returns has no
// observed layer yet.
Driver &DriverSelection::driver() const {
    return *observed;
}

DriverSelection makeDriver(const Backend &backend, int modules, bool trace, QString *error) {
    DriverSelection selection = backend.make(modules, error);
    // Leaves before anything is wrapped around a null backend; make has already written the error.
    if (!selection.backend)
        return {};
    // Each layer is built on the object inside the one before, so backend, observed and trace must
    // come in this order. Those objects are on the heap and do not move when the selection is
    // returned.
    selection.observed = std::make_unique<ObservedDriver>(*selection.backend);
    if (trace)
        selection.tracing = std::make_unique<CallTrace>(*selection.observed);
    return selection;
}
