// SPDX-License-Identifier: MIT
#include "diagnosticline.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <mutex>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <climits>
#include <csignal>
#include <poll.h>
#include <unistd.h>
#endif

namespace {

std::mutex g_mutex;
// Lines dropped since the last one that got through.
unsigned long g_dropped = 0;

#ifdef Q_OS_UNIX

// A pipe takes a write of up to PIPE_BUF bytes whole or not at all, and poll() reports it
// writable when it has room for one.
constexpr qsizetype LongestLine = PIPE_BUF;

// Writes bytes to stderr without waiting: false unless all of them went out. stderr's file
// description is shared with other programs (the shell, the terminal's other jobs), so it is
// not made non-blocking; poll() asks first whether it can take the bytes now.
bool writeNow(const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        pollfd descriptor{STDERR_FILENO, POLLOUT, 0};
        const int ready = ::poll(&descriptor, 1, 0);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready != 1 || (descriptor.revents & POLLOUT) == 0 ||
            (descriptor.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            return false;
        const ssize_t written =
            ::write(STDERR_FILENO, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

#else

// Windows has no way to ask a pipe or console whether a write would wait; stderr is written
// as C's stdio writes it. A reader that has gone makes the write fail, never the program.
constexpr qsizetype LongestLine = 4096;

bool writeNow(const QByteArray &bytes) {
    const bool written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr) ==
                         std::size_t(bytes.size());
    return std::fflush(stderr) == 0 && written;
}

#endif

// line in the local encoding with its line feed, cut to fit in room bytes; a cut never splits
// a UTF-8 sequence.
QByteArray encoded(const QString &line, qsizetype room) {
    QByteArray bytes = line.toLocal8Bit();
    if (bytes.size() + 1 > room) {
        qsizetype end = room - 4;
        while (end > 0 && (std::uint8_t(bytes[end]) & 0xC0) == 0x80)
            --end;
        bytes.truncate(end);
        bytes += "...";
    }
    bytes += '\n';
    return bytes;
}

#ifdef Q_OS_UNIX
void writeQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    const QString line = qFormatLogMessage(type, context, message);
    // A message pattern may leave a message out.
    if (!line.isNull())
        writeDiagnosticLine(line);
}
#endif

} // namespace

void writeDiagnosticLine(const QString &line) {
    const std::lock_guard lock(g_mutex);
    // The note on lines dropped goes out in one write with the line after it, so that the note
    // never takes the room of that line (a pipe of one page has room for one write at a time).
    QByteArray bytes;
    if (g_dropped > 0)
        bytes = encoded(
            QStringLiteral("orvant-panel: %1 %2 of diagnostics could not be written: stderr was "
                           "not being read")
                .arg(g_dropped)
                .arg(g_dropped == 1 ? QStringLiteral("line") : QStringLiteral("lines")),
            LongestLine);
    bytes += encoded(line, LongestLine - bytes.size());
    if (writeNow(bytes))
        g_dropped = 0;
    else
        ++g_dropped;
}

void surviveClosedPipes() {
#ifdef Q_OS_UNIX
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

void sendQtMessagesToDiagnosticLines() {
#ifdef Q_OS_UNIX
    qInstallMessageHandler(&writeQtMessage);
#endif
}
