// SPDX-License-Identifier: MIT
#include "calltrace.h"

#include "diagnosticline.h"

// Formats each call the driver reports and passes it to a sink that construction guarantees is not
// empty.
CallTrace::CallTrace(ObservedDriver &driver, Sink sink)
    : m_driver(driver)
    , m_sink(sink ? std::move(sink) : Sink(writeDiagnosticLine)) {
    m_driver.addObserver(*this);
}

// The driver is held by reference and used here, so it must outlive the trace.
CallTrace::~CallTrace() {
    m_driver.removeObserver(*this);
}

void CallTrace::called(const DriverCall &call, std::chrono::nanoseconds /*took*/) {
    m_sink(formatDriverCall(call));
}
