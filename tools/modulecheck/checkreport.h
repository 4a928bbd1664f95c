// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// The check's table as a technician reads it, written as the check goes: sections, rows of a
// step and its outcome, and at the end the faults found.
class CheckReport {
public:
    explicit CheckReport(QTextStream &out);

    void heading(const QString &title);
    // A line of its own below the current heading (a table's header or a note).
    void text(const QString &line);

    // A step and how it went. A failed row counts as a fault and is named at the end, as
    // fault when given, else as the step and the detail.
    void ok(const QString &step, const QString &detail = {});
    void fail(const QString &step, const QString &detail, const QString &fault = {});
    void info(const QString &step, const QString &detail);
    void skipped(const QString &step, const QString &reason);
    // A failed row whose fault another row names (a pattern read back wrong: the line's
    // verdict says which fault it is).
    void differs(const QString &step, const QString &detail);

    bool holds() const { return m_faults.isEmpty() && !m_differs; }
    QStringList faults() const { return m_faults; }
    // The closing lines: every row holds, or the faults.
    void conclude();
    // The closing lines of a check that stopped before its end (why: "SIGINT", "stdout
    // closed"), with the faults found until then.
    void concludeStopped(const QString &why);
    // A closing line of the caller's own, where the check could not be made.
    void conclusion(const QString &line);

    // Whether a write to the table failed: its reader has gone (`| head`), or a signal
    // interrupted a write that waited for one who does not read.
    bool outputLost() const;

private:
    void row(const QString &step, const QString &outcome);
    void listFaults();

    QTextStream &m_out;
    QStringList m_faults;
    bool m_differs = false;
};
