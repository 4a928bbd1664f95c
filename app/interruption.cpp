// SPDX-License-Identifier: MIT
#include "interruption.h"

#include "driver/diagnosticline.h"

#include <array>
#include <csignal>

namespace {

// Notes the first signal that asks the program to end, so that running code can stop at a point of
// its own choosing. The constructor saves the previous handlers and installs onInterruption, which
// stores the number here; callers poll signalNumber(), and the destructor puts the previous
// handlers back. Zero means that no signal has come, and nothing here sets it back to zero.
volatile std::sig_atomic_t g_signal = 0;

extern "C" void onInterruption(int number) {
    // The first signal wins: SIGINT followed by SIGTERM still reads as SIGINT.
    if (g_signal == 0)
        g_signal = number;
}

#ifdef Q_OS_UNIX
constexpr std::array<int, 3> HandledSignals = {SIGINT, SIGTERM, SIGHUP};
// Entry by entry in the order of HandledSignals. The table is shared by all objects, so only one
// Interruption may live at a time: a second would save onInterruption itself as the previous
// handler.
struct sigaction g_previous[HandledSignals.size()];
#else
constexpr std::array<int, 3> HandledSignals = {SIGINT, SIGTERM, SIGBREAK};
using Handler = void (*)(int);
Handler g_previous[HandledSignals.size()];
#endif

} // namespace

Interruption::Interruption() {
    surviveClosedPipes();
#ifdef Q_OS_UNIX
    struct sigaction action = {};
    action.sa_handler = &onInterruption;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a write that waits for a reader who does not read returns.
    action.sa_flags = 0;
    for (std::size_t index = 0; index < HandledSignals.size(); ++index) {
        // With a null new action this only reads the current one.
        sigaction(HandledSignals[index], nullptr, &g_previous[index]);
        // A signal the program was started with as ignored stays ignored, as SIGHUP is under
        // nohup.
        if (g_previous[index].sa_handler != SIG_IGN)
            sigaction(HandledSignals[index], &action, nullptr);
    }
#else
    for (std::size_t index = 0; index < HandledSignals.size(); ++index)
        g_previous[index] = std::signal(HandledSignals[index], &onInterruption);
#endif
}

Interruption::~Interruption() {
    for (std::size_t index = 0; index < HandledSignals.size(); ++index) {
#ifdef Q_OS_UNIX
        sigaction(HandledSignals[index], &g_previous[index], nullptr);
#else
        // SIG_ERR marks a failed installation and is no handler to put back, so the default takes
        // its place.
        std::signal(HandledSignals[index],
                    g_previous[index] == SIG_ERR ? SIG_DFL : g_previous[index]);
#endif
    }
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
#ifdef Q_OS_UNIX
    case SIGHUP:
        return QStringLiteral("SIGHUP");
#else
    case SIGBREAK:
        return QStringLiteral("SIGBREAK");
#endif
    // Any other number, including the 0 of no signal, gives a text such as "signal 0".
    default:
        return QStringLiteral("signal %1").arg(number);
    }
}
