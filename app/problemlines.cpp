// SPDX-License-Identifier: MIT
#include "problemlines.h"

#include "driver/diagnosticline.h"
#include "main/tfrm_main.h"

// Turns driver calls into lines for the user. The constructor tells the problem that already
// stands before it registers as an observer; from then on called() handles failures, empty counts
// and successful opens. The destructor unregisters through the driver, which must therefore
// outlive this object.
ProblemLines::ProblemLines(ObservedDriver &driver, Sink sink)
    : m_driver(driver)
    , m_sink(sink ? std::move(sink) : Sink(writeDiagnosticLine))
    , m_standing(driver.lastProblem()) {
    tell(m_standing, u"öffnen");
    m_driver.addObserver(*this);
}

ProblemLines::~ProblemLines() {
    m_driver.removeObserver(*this);
}

void ProblemLines::tell(const DriverProblem &problem, QStringView button) {
    if (!problem.isNone())
        m_sink(QStringLiteral("orvant-panel: ") + TFRM_Main::reasonLine(problem, button));
}

const QString ProblemLines::NoModuleLine =
    QStringLiteral("orvant-panel: no module found; to try the panel without one, start it as "
                   "'orvant-panel --driver simulated'.");

void ProblemLines::called(const DriverCall &call, std::chrono::nanoseconds /*took*/) {
    // Until setOpening() is called the function is empty, and calling it would throw.
    const bool opening = m_opening && m_opening();
    if (call.status != FT_OK) {
        // A count and what it finds are tried again with "suchen", the rest with "öffnen".
        const bool search = !opening && (call.function == DriverFunction::ListDevices ||
                                         call.function == DriverFunction::ModuleInfo);
        // A failure with the reason told at construction is not told again; another reason is told
        // at each failed call.
        if (const DriverProblem problem = m_driver.lastProblem(); problem != m_standing)
            tell(problem, search ? u"suchen" : u"öffnen");
        return;
    }
    // The count is read only if the call wrote it. A count during an open leaves m_noModuleTold
    // unset, so a later search can still give the hint.
    if (call.function == DriverFunction::ListDevices && call.value == FT_LIST_NUMBER_ONLY &&
        call.countWritten && call.count == 0 && m_hintWhenNoModule && !m_noModuleTold && !opening) {
        m_noModuleTold = true;
        m_sink(NoModuleLine);
    }
    if (call.function == DriverFunction::Open) {
        if (const QString note = m_driver.openNote(); !note.isEmpty())
            m_sink(QStringLiteral("orvant-panel: ") + note);
    }
}
