// SPDX-License-Identifier: MIT
// Lines on stderr when stderr is a pipe of one page (4 KiB), which takes one write at a time:
// the note on the lines dropped comes with the line after it, and the counts stay exact.

#include "driver/diagnosticline.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// stderr on a pipe of one page for as long as this object lives; the test reads what arrives.
class SmallPipe {
public:
    SmallPipe() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        m_read = ends[0];
        m_write = ends[1];
        m_size = fcntl(m_write, F_SETPIPE_SZ, 4096);
        m_savedStderr = dup(STDERR_FILENO);
        m_ok = m_size > 0 && m_savedStderr >= 0 && dup2(m_write, STDERR_FILENO) >= 0 &&
               fcntl(m_read, F_SETFL, O_NONBLOCK) == 0;
    }
    ~SmallPipe() {
        if (m_savedStderr >= 0) {
            dup2(m_savedStderr, STDERR_FILENO);
            close(m_savedStderr);
        }
        close(m_read);
        close(m_write);
    }

    bool isValid() const { return m_ok; }
    int size() const { return m_size; }

    // Everything in the pipe now.
    QByteArray drain() const {
        QByteArray bytes;
        char buffer[8192];
        ssize_t got = 0;
        while ((got = ::read(m_read, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, got);
        return bytes;
    }

private:
    int m_read = -1;
    int m_write = -1;
    int m_size = 0;
    int m_savedStderr = -1;
    bool m_ok = false;
};

QByteArray note(int dropped) {
    return "orvant-panel: " + QByteArray::number(dropped) + (dropped == 1 ? " line" : " lines") +
           " of diagnostics could not be written: stderr was not being read\n";
}

} // namespace

class tst_DiagnosticLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noteComesWithTheNextLine();
    void slowReader();
};

void tst_DiagnosticLine::noteComesWithTheNextLine() {
    const SmallPipe pipe;
    QVERIFY(pipe.isValid());
    QCOMPARE(pipe.size(), 4096);
    // The first line fills the pipe's one slot; the next three find no room.
    for (const QString &line : {u"one"_s, u"two"_s, u"three"_s, u"four"_s})
        writeDiagnosticLine(line);
    QCOMPARE(pipe.drain(), QByteArray("one\n"));
    // Once read, the note and the line after it arrive, and the count starts again.
    writeDiagnosticLine(u"five"_s);
    QCOMPARE(pipe.drain(), note(3) + "five\n");
    writeDiagnosticLine(u"six"_s);
    QCOMPARE(pipe.drain(), QByteArray("six\n"));
    // A line as long as a pipe takes at once still arrives behind the note, cut.
    writeDiagnosticLine(u"seven"_s);
    writeDiagnosticLine(u"dropped"_s);
    QCOMPARE(pipe.drain(), QByteArray("seven\n"));
    writeDiagnosticLine(QString(8000, u'x'));
    const QByteArray cut = pipe.drain();
    QVERIFY2(cut.startsWith(note(1) + "xxx"), cut.left(200).constData());
    QVERIFY(cut.endsWith("...\n"));
    QVERIFY(cut.size() <= PIPE_BUF);
}

void tst_DiagnosticLine::slowReader() {
    // A reader that takes what is there after every second line: every other line is
    // dropped, each one named in front of the line that follows it.
    const SmallPipe pipe;
    QVERIFY(pipe.isValid());
    constexpr int Lines = 101;
    QByteArray arrived;
    for (int line = 0; line < Lines; ++line) {
        writeDiagnosticLine(u"line %1"_s.arg(line));
        if (line % 2 == 1)
            arrived += pipe.drain();
    }
    arrived += pipe.drain();
    const QList<QByteArray> lines = arrived.split('\n');
    int written = 0;
    int counted = 0;
    const QRegularExpression noteLine(u"^orvant-panel: (\\d+) lines? of diagnostics"_s);
    for (const QByteArray &text : lines) {
        if (text.startsWith("line "))
            ++written;
        else if (const QRegularExpressionMatch match = noteLine.match(QString::fromLatin1(text));
                 match.hasMatch())
            counted += match.captured(1).toInt();
    }
    // Every other line arrived, and every line arrived or was counted.
    QCOMPARE(written, 51);
    QCOMPARE(written + counted, Lines);
}

QTEST_GUILESS_MAIN(tst_DiagnosticLine)
#include "tst_diagnosticline.moc"
