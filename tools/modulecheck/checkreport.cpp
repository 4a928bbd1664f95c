// SPDX-License-Identifier: MIT
#include "checkreport.h"

#include <QTextStream>

namespace {

// Pads only: leftJustified() does not cut, so a step of 45 characters keeps its full text and
// pushes its outcome 5 columns to the right of the others.
constexpr int StepWidth = 40;

} // namespace

CheckReport::CheckReport(QTextStream &out)
    : m_out(out) {}

void CheckReport::heading(const QString &title) {
    m_out << '\n' << title << '\n';
    // Flushed with each heading, line and row, so the table grows as the check goes and a failed
    // write shows in outputLost() by the next step, not only at the end.
    m_out.flush();
}

void CheckReport::text(const QString &line) {
    if (!line.isEmpty())
        m_out << "  " << line;
    m_out << '\n';
    m_out.flush();
}

void CheckReport::row(const QString &step, const QString &outcome) {
    m_out << "  " << step.leftJustified(StepWidth) << ' ' << outcome << '\n';
    m_out.flush();
}

void CheckReport::ok(const QString &step, const QString &detail) {
    row(step, detail.isEmpty() ? QStringLiteral("ok") : QStringLiteral("ok: ") + detail);
}

void CheckReport::fail(const QString &step, const QString &detail, const QString &fault) {
    row(step, QStringLiteral("FAIL: ") + detail);
    // With no fault given, step "EEPROM" and detail "no answer" are listed as "EEPROM: no answer".
    m_faults.append(fault.isEmpty() ? step + QStringLiteral(": ") + detail : fault);
}

void CheckReport::info(const QString &step, const QString &detail) {
    row(step, detail);
}

void CheckReport::skipped(const QString &step, const QString &reason) {
    row(step, QStringLiteral("not done: ") + reason);
}

void CheckReport::differs(const QString &step, const QString &detail) {
    row(step, QStringLiteral("FAIL: ") + detail);
    // The flag alone turns holds() false. Nothing joins m_faults, so this row is missing from the
    // count and the list at the end, and the caller has to name the fault through fail().
    m_differs = true;
}

void CheckReport::conclusion(const QString &line) {
    m_out << '\n' << line << '\n';
    m_out.flush();
}

// Leaves the flush to its callers, which end with one.
void CheckReport::listFaults() {
    for (const QString &fault : std::as_const(m_faults))
        m_out << "  " << fault << '\n';
}

void CheckReport::conclude() {
    m_out << '\n';
    if (holds()) {
        m_out << "Result: PASS, every row holds.\n";
    } else {
        m_out << "Result: FAIL, " << m_faults.size()
              << (m_faults.size() == 1 ? " fault" : " faults") << ":\n";
        listFaults();
    }
    m_out.flush();
}

void CheckReport::concludeStopped(const QString &why) {
    m_out << "\nResult: INTERRUPTED (" << why << ") before every row was checked";
    if (m_faults.isEmpty()) {
        m_out << ".\n";
    } else {
        m_out << "; " << m_faults.size() << (m_faults.size() == 1 ? " fault" : " faults")
              << " until then:\n";
        listFaults();
    }
    m_out.flush();
}

// QTextStream keeps its first error until the status is reset, so asking once after several rows
// still finds an earlier failed write.
bool CheckReport::outputLost() const {
    return m_out.status() != QTextStream::Ok;
}
