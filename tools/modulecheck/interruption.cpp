// SPDX-License-Identifier: MIT
#include "interruption.h"

#include "driver/diagnosticline.h"

#include <array>
#include <csignal>

namespace {

constexpr std::array<int, 3> HandledSignals = {SIGINT, SIGTERM, SIGHUP};

// The handler may interrupt any statement, so it only touches a volatile sig_atomic_t. Nothing
// sets it back to 0: a signal stays reported after the object is gone.
volatile std::sig_atomic_t g_signal = 0;
struct sigaction g_previous[HandledSignals.size()];

extern "C" void onInterruption(int number) {
    // Keeps the first signal: SIGINT followed by SIGTERM is still reported as SIGINT.
    if (g_signal == 0)
        g_signal = number;
}

} // namespace

Interruption::Interruption() {
    surviveClosedPipes();
    struct sigaction action = {};
    action.sa_handler = &onInterruption;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a write that waits for a reader who does not read returns.
    action.sa_flags = 0;
    for (std::size_t index = 0; index < HandledSignals.size(); ++index) {
        // Only reads the current action, so that an ignored signal is recognised before anything
        // replaces it, and the destructor has what it must put back.
        sigaction(HandledSignals[index], nullptr, &g_previous[index]);
        if (g_previous[index].sa_handler != SIG_IGN)
            sigaction(HandledSignals[index], &action, nullptr);
    }
}

Interruption::~Interruption() {
    // Restoring a signal that was left ignored changes nothing, so all three go through the same
    // loop.
    for (std::size_t index = 0; index < HandledSignals.size(); ++index)
        sigaction(HandledSignals[index], &g_previous[index], nullptr);
}

int Interruption::signalNumber() {
    return g_signal;
}

QString Interruption::signalName(int number) {
    switch (number) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(number);
    }
}
