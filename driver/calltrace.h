// SPDX-License-Identifier: MIT
#pragma once

#include "observeddriver.h"

#include <functional>

// The trace (--trace): each call that passes the driver it watches as one line, with
// arguments, out-values and status, by default on stderr as writeDiagnosticLine() writes it (a
// trace that cannot be written now is dropped, never waited for). Watches from when it is made
// until it goes.
class CallTrace final : public DriverObserver {
public:
    using Sink = std::function<void(const QString &line)>;

    explicit CallTrace(ObservedDriver &driver, Sink sink = {});
    ~CallTrace() override;

    void called(const DriverCall &call, std::chrono::nanoseconds took) override;

private:
    ObservedDriver &m_driver;
    Sink m_sink;
};
