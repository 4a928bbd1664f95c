// SPDX-License-Identifier: MIT
#pragma once

#include "driver/observeddriver.h"

#include <QString>

#include <functional>

// The panel telling its user, in one line on stderr, why the driver cannot do its work (a
// library that is missing, a device the user may not open): watches every call and, when
// one fails for a reason the driver knows, writes that reason as the panel words it
// ("orvant-panel: " and TFRM_Main::reasonLine(), the English of the tool tip); after an open that
// worked, the driver's note on it if it has one (openNote()). A reason the driver has from the
// start (a vendor library it could not load) is told once, when this observer is made. Lines go
// to the sink, by default to stderr as writeDiagnosticLine() writes them. Watches from when it is
// made until it goes.
class ProblemLines final : public DriverObserver {
public:
    using Sink = std::function<void(const QString &line)>;

    explicit ProblemLines(ObservedDriver &driver, Sink sink = {});
    ~ProblemLines() override;

    // On a backend that looks for real modules: the first count that finds none is followed
    // by a line on how to try the panel on the simulated module (NoModuleLine), once a run.
    void setHintWhenNoModule(bool hint) { m_hintWhenNoModule = hint; }
    static const QString NoModuleLine;
    // Whether the calls seen now are made for the user's "öffnen" by a layer above the one
    // watched (ModuleChoice counts and lists the modules to find the one to open): a failed
    // one is tried again with "öffnen", and a count of none gives no hint, since that layer
    // says why there is nothing to open.
    void setOpening(std::function<bool()> opening) { m_opening = std::move(opening); }

    void called(const DriverCall &call, std::chrono::nanoseconds took) override;

private:
    // button: the one that tries the call once more.
    void tell(const DriverProblem &problem, QStringView button);

    ObservedDriver &m_driver;
    Sink m_sink;
    // The reason the driver had before its first call, told already.
    DriverProblem m_standing;
    bool m_hintWhenNoModule = false;
    bool m_noModuleTold = false;
    std::function<bool()> m_opening;
};
