// SPDX-License-Identifier: MIT
#include "usbtransfer.h"

// Writes transfers as text lines that can be compared; transferLines() keeps the list's order and
// repeats, one line per transfer.
QString UsbTransfer::toString() const {
    switch (type) {
    case Type::Control:
        // The base 16 numbers are zero-padded to a fixed width without a prefix, so value 0x3
        // prints as 0003; length and status stay decimal.
        return QStringLiteral("control %1 %2 value=%3 index=%4 length=%5 data=%6 status=%7")
            .arg(requestType, 2, 16, QLatin1Char('0'))
            .arg(request, 2, 16, QLatin1Char('0'))
            .arg(value, 4, 16, QLatin1Char('0'))
            .arg(index, 4, 16, QLatin1Char('0'))
            .arg(length)
            .arg(QString::fromLatin1(data.toHex()))
            .arg(status);
    case Type::BulkOut:
        return QStringLiteral("bulk out %1 data=%2 status=%3")
            .arg(endpoint, 2, 16, QLatin1Char('0'))
            .arg(QString::fromLatin1(data.toHex()))
            .arg(status);
    case Type::BulkIn:
        return QStringLiteral("bulk in %1 length=%2 status=%3")
            .arg(endpoint, 2, 16, QLatin1Char('0'))
            .arg(length)
            .arg(status);
    }
    // Reached only when type holds none of the three enumerators.
    return {};
}

QStringList transferLines(const QList<UsbTransfer> &transfers) {
    QStringList lines;
    for (const UsbTransfer &transfer : transfers)
        lines.append(transfer.toString());
    return lines;
}
