// SPDX-License-Identifier: MIT
#include "modulechoice.h"

#include "driver/diagnosticline.h"
#include "shownvalue.h"

#include <QScopedValueRollback>
#include <QStringList>

#include <climits>
#include <optional>

namespace {

// How many serial numbers the line that lists them names before it stops.
constexpr int ListedSerials = 8;

} // namespace

// Opening goes one of two ways. With a serial number, the attached modules are counted and listed,
// and a single match is opened by its index. Without one, the number goes straight to the inner
// driver, and the modules are counted only after FT_DEVICE_NOT_FOUND, to word the message. A flag
// held for the whole of FT_Open() marks these lookups as part of an open.
ModuleChoice::ModuleChoice(Driver &inner, QString serial, Sink sink)
    : PassThroughDriver(inner)
    , m_serial(std::move(serial))
    , m_sink(sink ? std::move(sink) : Sink(writeDiagnosticLine)) {}

std::optional<std::uint32_t> ModuleChoice::count() {
    std::uint32_t modules = 0;
    if (inner().FT_ListDevices(&modules, nullptr, FT_LIST_NUMBER_ONLY) != FT_OK)
        return std::nullopt;
    return modules;
}

QString ModuleChoice::attached(std::uint32_t count) {
    if (count == 0)
        return QStringLiteral("no module is attached");
    if (count == 1)
        return QStringLiteral("1 module is attached");
    return QStringLiteral("%1 modules are attached").arg(count);
}

FT_STATUS ModuleChoice::FT_Open(int deviceNumber, FT_HANDLE *handle) {
    // Restores the earlier value on every return path, so isOpening() also holds during the inner
    // calls and while the sink is called.
    const QScopedValueRollback<bool> opening(m_opening, true);
    if (!m_serial.isEmpty())
        return openBySerial(handle);
    const FT_STATUS status = inner().FT_Open(deviceNumber, handle);
    if (status != FT_DEVICE_NOT_FOUND)
        return status;
    // If the count fails there is no line, but the caller still gets the status of the open.
    if (const std::optional<std::uint32_t> modules = count()) {
        // With 3 modules the range reads "numbered 0 to 2". The test for more than one also keeps
        // the unsigned subtraction from wrapping at 0.
        const QString range =
            *modules > 1 ? QStringLiteral(", numbered 0 to %1").arg(*modules - 1) : QString();
        m_sink(QStringLiteral("orvant-panel: there is no module %1 to open (--device counts "
                              "from 0): %2%3.")
                   .arg(deviceNumber)
                   .arg(attached(*modules), range));
    }
    return status;
}

FT_STATUS ModuleChoice::openBySerial(FT_HANDLE *handle) {
    if (!handle)
        return FT_INVALID_PARAMETER;
    const std::optional<std::uint32_t> modules = count();
    if (!modules)
        return FT_DEVICE_NOT_FOUND;
    QStringList serials;
    QList<int> matching;
    // The second bound keeps int(number) from overflowing, since FT_Open() takes an int.
    for (std::uint32_t number = 0; number < *modules && number <= std::uint32_t(INT_MAX);
         ++number) {
        char text[FT_LIST_TEXT_SIZE] = {};
        // With FT_LIST_BY_INDEX the index itself travels in the pointer argument, not the address
        // of a variable.
        const FT_STATUS listed =
            inner().FT_ListDevices(reinterpret_cast<void *>(std::uintptr_t(number)), text,
                                   FT_LIST_BY_INDEX | FT_OPEN_BY_SERIAL_NUMBER);
        // A module that cannot be listed appears as "none" and never matches, while the search
        // goes on with the others.
        const QString serial = listed == FT_OK ? QString::fromUtf8(text) : QString();
        serials.append(serial.isEmpty() ? QStringLiteral("none") : shownValue(serial));
        if (listed == FT_OK && serial == m_serial)
            matching.append(int(number));
    }
    if (matching.size() == 1)
        return inner().FT_Open(matching.first(), handle);

    const QString wanted = shownValue(m_serial);
    if (matching.size() > 1) {
        QStringList numbers;
        for (const int number : matching)
            numbers.append(QString::number(number));
        m_sink(QStringLiteral("orvant-panel: %1 modules have the serial number '%2' (numbers %3): "
                              "choose one with --device instead.")
                   .arg(matching.size())
                   .arg(wanted, numbers.join(QStringLiteral(", "))));
        return FT_DEVICE_NOT_FOUND;
    }
    QString which;
    if (!serials.isEmpty()) {
        // With 10 modules, 8 serial numbers are named and ", ..." follows; with exactly 8 nothing
        // follows.
        const qsizetype shown = qMin<qsizetype>(serials.size(), ListedSerials);
        which = QStringLiteral(", with the serial numbers ") +
                serials.first(shown).join(QStringLiteral(", ")) +
                (shown < serials.size() ? QStringLiteral(", ...") : QString());
    }
    // One arg() call fills in all three texts, so a "%2" inside the user's serial number is not
    // taken for a placeholder.
    m_sink(QStringLiteral("orvant-panel: there is no module with the serial number '%1' to "
                          "open: %2%3.")
               .arg(wanted, attached(*modules), which));
    return FT_DEVICE_NOT_FOUND;
}
