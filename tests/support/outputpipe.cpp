// SPDX-License-Identifier: MIT
#include "outputpipe.h"

#include <QDeadlineTimer>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// Owns both ends of a pipe and gathers what is read from it in one buffer, which readUntil()
// searches and discard() empties. An end that is closed or was never opened is -1, so closing it
// again does nothing.
OutputPipe::OutputPipe() {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) == 0) {
        m_read = ends[0];
        m_write = ends[1];
    }
}

OutputPipe::~OutputPipe() {
    closeWriteEnd();
    closeReadEnd();
}

void OutputPipe::becomeInChild(int descriptor) const {
    // dup2() leaves close-on-exec off the copy.
    ::dup2(m_write, descriptor);
}

void OutputPipe::closeWriteEnd() {
    if (m_write >= 0)
        ::close(m_write);
    m_write = -1;
}

bool OutputPipe::shrink() {
    return m_read >= 0 && ::fcntl(m_read, F_SETPIPE_SZ, 2 * 4096) >= 0;
}

QByteArray OutputPipe::readUntil(const QByteArray &text, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // Text that an earlier call already received ends the loop before any waiting.
    while (m_read >= 0 && !m_received.contains(text)) {
        pollfd descriptor{m_read, POLLIN, 0};
        const int remaining = int(deadline.remainingTime());
        if (::poll(&descriptor, 1, remaining) <= 0)
            break;
        char buffer[4096];
        const ssize_t got = ::read(m_read, buffer, sizeof buffer);
        // A read of 0 bytes means that no write end is open any more, so this process must close
        // its own first.
        if (got <= 0)
            break;
        m_received.append(buffer, got);
    }
    return m_received;
}

void OutputPipe::discard(int timeoutMs) {
    // Output without a zero byte never matches, so reading goes on until the time is up or the
    // pipe ends.
    readUntil(QByteArray(1, '\0'), timeoutMs);
    m_received.clear();
}

void OutputPipe::closeReadEnd() {
    if (m_read >= 0)
        ::close(m_read);
    m_read = -1;
}
