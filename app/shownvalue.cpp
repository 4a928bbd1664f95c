// SPDX-License-Identifier: MIT
#include "shownvalue.h"

// Walks the value one code point at a time, turns each into a piece of printable text, and stops
// at the first piece that would pass the limit.
QString shownValue(QStringView value) {
    QString text;
    for (qsizetype index = 0; index < value.size();) {
        const QChar first = value[index];
        // A surrogate without its partner goes through alone, as one unit.
        const bool pair = first.isHighSurrogate() && index + 1 < value.size() &&
                          value[index + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        QString piece;
        if (first.category() != QChar::Other_Control)
            piece = value.sliced(index, length).toString();
        else if (first == u'\n')
            piece = QStringLiteral("\\n");
        else if (first == u'\t')
            piece = QStringLiteral("\\t");
        else if (first == u'\r')
            piece = QStringLiteral("\\r");
        else
            piece = QStringLiteral("\\x%1").arg(first.unicode(), 2, 16, QLatin1Char('0'));
        // The dots come on top of the limit, so up to 63 characters return.
        if (text.size() + piece.size() > ShownValueLength)
            return text + QStringLiteral("...");
        text += piece;
        index += length;
    }
    return text;
}
