// SPDX-License-Identifier: MIT
#include "optionvalues.h"

#include "backends.h"

namespace OptionValues {

// Joins choices into a phrase, picks backend names from backends() and parses bounded decimal
// numbers, with no state kept between calls.
QString alternatives(const QStringList &words) {
    if (words.size() < 2)
        return words.join(QString());
    return words.first(words.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") +
           words.last();
}

QStringList backendNames(bool virtualModulesOnly) {
    QStringList names;
    for (const Backend &backend : backends()) {
        if (backend.virtualModules || !virtualModulesOnly)
            names.append(backend.displayName());
    }
    return names;
}

std::optional<int> numberIn(const QString &text, int minimum, int maximum) {
    bool isNumber = false;
    // toInt() returns 0 on failure, so only the flag tells bad text from a real 0. Base 10 refuses
    // "0x10".
    const int number = text.toInt(&isNumber, 10);
    if (!isNumber || number < minimum || number > maximum)
        return std::nullopt;
    return number;
}

} // namespace OptionValues
