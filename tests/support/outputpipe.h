// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// A pipe for one output of a program a test starts (its stdout or stderr), which the test
// reads, stops reading or closes while the program runs. Linux only.
//
//   OutputPipe pipe;
//   process.setProcessChannelMode(QProcess::ForwardedErrorChannel); // QProcess leaves it alone
//   process.setChildProcessModifier([&] { pipe.becomeInChild(STDERR_FILENO); });
//   process.start(...);
//   pipe.closeWriteEnd();
class OutputPipe {
public:
    OutputPipe();
    ~OutputPipe();
    OutputPipe(const OutputPipe &) = delete;
    OutputPipe &operator=(const OutputPipe &) = delete;

    bool isValid() const { return m_read >= 0 && m_write >= 0; }

    // In the child, between fork and exec: the write end becomes its descriptor.
    void becomeInChild(int descriptor) const;
    // In the test once the program has started: only the program writes into the pipe now.
    void closeWriteEnd();
    // The pipe holds two pages, so that a few lines fill it. (With one page, poll() finds it
    // full as soon as it holds a byte.)
    bool shrink();
    // Reads what arrives until it holds text or timeoutMs has passed; returns all read so far.
    QByteArray readUntil(const QByteArray &text, int timeoutMs);
    // Reads until the program has closed its end (it has ended) or timeoutMs has passed;
    // returns all read.
    QByteArray readToEnd(int timeoutMs) { return readUntil(QByteArray(1, '\0'), timeoutMs); }
    // Reads whatever arrives for timeoutMs, and forgets all that was read.
    void discard(int timeoutMs);
    // The reader goes away: writes into the pipe fail from now on.
    void closeReadEnd();

private:
    int m_read = -1;
    int m_write = -1;
    QByteArray m_received;
};
