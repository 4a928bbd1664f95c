// SPDX-License-Identifier: MIT
#include "terminationsignals.h"

#ifdef Q_OS_UNIX

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> HandledSignals = {SIGTERM, SIGINT, SIGHUP};

// The socket pair: the handler writes into [0], the notifier reads [1]. -1 while no
// TerminationSignals exists.
int g_sockets[2] = {-1, -1};
struct sigaction g_previous[HandledSignals.size()];

extern "C" void onTerminationSignal(int number) {
    // Only async-signal-safe calls here.
    const int savedErrno = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(g_sockets[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals() {
    if (g_sockets[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_sockets) != 0)
        return;
    // A burst of signals must not block the handler once the pair is full; one is enough.
    ::fcntl(g_sockets[0], F_SETFL, ::fcntl(g_sockets[0], F_GETFL) | O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(g_sockets[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, QCoreApplication::instance(),
                     [] {
                         char byte = 0;
                         [[maybe_unused]] const ssize_t got = ::read(g_sockets[1], &byte, 1);
                         QCoreApplication::quit();
                     });

    struct sigaction action = {};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t index = 0; index < HandledSignals.size(); ++index) {
        sigaction(HandledSignals[index], nullptr, &g_previous[index]);
        // A signal the program was started to ignore stays ignored (nohup, a background job
        // that Ctrl+C is not meant for).
        if (g_previous[index].sa_handler != SIG_IGN)
            sigaction(HandledSignals[index], &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier)
        return;
    for (std::size_t index = 0; index < HandledSignals.size(); ++index)
        sigaction(HandledSignals[index], &g_previous[index], nullptr);
    m_notifier.reset();
    ::close(g_sockets[0]);
    ::close(g_sockets[1]);
    g_sockets[0] = g_sockets[1] = -1;
}

#else

// Windows ends a windowed program through its window; there is nothing to catch here.
TerminationSignals::TerminationSignals() = default;
TerminationSignals::~TerminationSignals() = default;

#endif
